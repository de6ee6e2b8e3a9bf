// A query-reply thread (not started: the test is its thread) over the
// fakes, with one session of a logged-in program whose callback object is
// `Spi`, and a way to hand it one answer record.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "session/queues/request_record.h"
#include "tests/workers/worker_fakes.h"
#include "workers/threads/query_rsp_thread.h"

template <typename Spi>
class QueryAnswerFixture : public ::testing::Test {
 protected:
  static constexpr int kInstance = 1;
  static constexpr int kRequestId = 77;

  void SetUp() override {
    session_ = host_.AddSession(kInstance, 4);
    session_->SetSpi(&spi_);
    workers_test::SetTestLogin(*dm());
    std::snprintf(dm()->GetTradingDay()->TradingDay, 9, "20270104");
  }
  CTraderDataMgr* dm() { return session_->GetDataMgr(); }

  // One answer record of request kRequestId, as the query-request thread
  // puts it on queue 4.
  void Feed(int function, const char* line, char isLast, char hasRecord, int error, const void* request,
            std::size_t size) {
    SQZFMsgField record = workers_test::MakeRecord(kInstance, function, line);
    record.RequestID = kRequestId;
    record.IsLast = isLast;
    record.HasRecord = hasRecord;
    std::memcpy(&record.RspInfo, &RightRspInfo(), sizeof(record.RspInfo));
    if (error != 0) {
      record.RspInfo.ErrorID = error;
      std::strcpy(record.RspInfo.ErrorMsg, "refused");
    }
    if (request != nullptr) std::memcpy(record.Record, request, size);
    thread_.Handle(record);
  }

  workers_test::FakeHost host_;
  std::shared_ptr<workers_test::FakeSession> session_;
  Spi spi_;
  CTraderRspQryThread thread_{&host_};
};
