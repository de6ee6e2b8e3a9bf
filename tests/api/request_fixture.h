// One trader instance over the fake library with no worker threads, so that
// every record a request method queues stays on its queue for the test to
// read. The session is set up as after a login: a login block, the session's
// front and session numbers, one exchange with three trading codes.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runtime/api_log.h"
#include "runtime/text_utils.h"
#include "session/queues/msg_field.h"
#include "session/queues/request_record.h"
#include "session/datamgr/session_field.h"
#include "session/queues/request_record.h"
#include "tests/api/mgr_fixture.h"
#include "tests/runtime/log_reader.h"

template <std::size_t N>
void Set(char (&field)[N], const char* text) {
  SafeStrNCopy(field, text, N);
}

class RequestTest : public MgrTest {
 protected:
  static constexpr int kFrontId = 17;
  static constexpr int kSessionId = 2301;

  void SetUp() override {
    MgrTest::SetUp();
    for (int index = 0; index < CTraderApiMgr::kWorkerCount; ++index) mgr_->leaveOut.insert(index);
    api_ = Create();
    ASSERT_NE(api_, nullptr);
    logPath_ = ApiLog().FilePath();

    SQZFSessionField* session = api_->GetSession();
    session->FrontID = kFrontId;
    session->SessionID = kSessionId;
    SetLoginBlock("Pw!login");
    ResetOrderRef("100");
    data()->SetConnectState(kSessionSynchronised);

    SQZFExchangeInfoField exchange;
    std::memset(&exchange, 0, sizeof(exchange));
    Set(exchange.ExchangeID, "SHFE");
    Set(exchange.ExchangeNo, "X07");
    Set(exchange.ExchangeCode, "sfe");
    Set(exchange.MarketCode, "M-7");
    ASSERT_TRUE(data()->GetExchangeTable()->AddOrUpdate(exchange));
    const struct {
      char type;
      const char* client;
    } codes[] = {{'1', "C1spec"}, {'2', "C2arb"}, {'3', "C3hedge"}};
    for (const auto& code : codes) {
      CVarneObluTradingCodeField row;
      std::memset(&row, 0, sizeof(row));
      Set(row.ExchangeID, "SHFE");
      Set(row.ClientID, code.client);
      row.ClientIDType = code.type;
      ASSERT_TRUE(data()->GetTradingCodeTable()->AddOrUpdate(row));
    }
  }

  CTraderDataMgr* data() { return api_->GetDataMgr(); }

  // The login block of a logged-in session with this password.
  void SetLoginBlock(const char* password) {
    SQZFLoginInfoField login;
    std::memset(&login, 0, sizeof(login));
    Set(login.BrokerID, "B0042");
    Set(login.ProductInfo, "other#Desk7");
    Set(login.UserID, "U-login");
    Set(login.Password, password);
    data()->SetLoginInfo(login);
  }

  void ResetOrderRef(const char* maxOrderRef) { Set(api_->GetSession()->MaxOrderRef, maxOrderRef); }

  // An order of the exchange SHFE in the session's order table.
  void AddOrder(const char* ref, int front, int session, const char* sysId, const char* businessUnit,
                const char* localId, char type = '0') {
    CVarneObluOrderField order;
    std::memset(&order, 0, sizeof(order));
    Set(order.OrderRef, ref);
    order.FrontID = front;
    order.SessionID = session;
    Set(order.ExchangeID, "SHFE");
    Set(order.ExchangeOrderID, sysId);
    Set(order.BusinessUnit, businessUnit);
    Set(order.OrderLocalID, localId);
    order.OrderType = type;
    ASSERT_TRUE(data()->GetOrderTable()->AddOrUpdate(order));
  }

  // Pops every record of queue `queueNo`.
  std::vector<SQZFMsgField> Drain(int queueNo) {
    std::vector<SQZFMsgField> records;
    SQZFMsgField record;
    while (mgr_->GetQueue(queueNo)->Pop(record, 0)) records.push_back(record);
    return records;
  }

  // The one request a call queued on the trade-request queue, compared whole
  // (text, numbers, flags, error block, record area: the caller's bytes, then
  // zeros); nothing may reach the trade-reply queue.
  void ExpectOneQueued(const std::string& text, int functionNo, char isLast, const std::vector<char>& caller) {
    const std::vector<SQZFMsgField> queued = Drain(kQueueTradeReq);
    EXPECT_TRUE(Drain(kQueueTradeRsp).empty());
    ASSERT_EQ(queued.size(), 1u);
    ExpectRequest(queued[0], text, functionNo, isLast, caller);
  }

  // Ends the manager (which closes the process log) and returns every line
  // the log holds.
  std::vector<std::string> LogLines() {
    mgr_.reset();
    const LogContents contents = ReadLog(logPath_);
    EXPECT_TRUE(contents.opened) << logPath_;
    return contents.Texts();
  }

  // A queued request record of this instance: its text, function number and
  // flags, an untouched error block, and exactly the caller's bytes in its
  // record area, zeros after them.
  void ExpectRequest(const SQZFMsgField& record, const std::string& text, int functionNo, char isLast,
                     const std::vector<char>& caller) {
    EXPECT_EQ(Text(record), text);
    EXPECT_EQ(record.InstanceNo, api_->GetInstanceNo());
    EXPECT_EQ(record.FunctionNo, functionNo);
    EXPECT_EQ(record.IsLast, isLast);
    EXPECT_EQ(record.HasRecord, 0);
    EXPECT_EQ(std::memcmp(&record.RspInfo, &RightRspInfo(), sizeof(record.RspInfo)), 0);
    ASSERT_LE(caller.size(), sizeof(record.Record));
    EXPECT_EQ(std::string(record.Record, caller.size()), std::string(caller.data(), caller.size()));
    const std::string rest(record.Record + caller.size(), sizeof(record.Record) - caller.size());
    EXPECT_EQ(rest, std::string(rest.size(), '\0')) << "the record area ends with zeros";
  }

  static std::string Text(const SQZFMsgField& record) {
    return std::string(record.Text, strnlen(record.Text, sizeof(record.Text)));
  }
  static std::string ErrorMsg(const SQZFMsgField& record) {
    return std::string(record.RspInfo.ErrorMsg,
                       strnlen(record.RspInfo.ErrorMsg, sizeof(record.RspInfo.ErrorMsg)));
  }

  CTraderApiImpl* api_ = nullptr;
  std::string logPath_;
};
