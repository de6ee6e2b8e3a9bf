// The data manager's local answers: the instrument query, the account-extra
// answer and the forced log-out notice.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "session/queues/request_record.h"
#include "session/datamgr/trader_data_mgr.h"
#include "tests/support/null_channel.h"

namespace {

class RecordingSpi : public QuazmereAPI::CVarneObluTraderSpi {
 public:
  void OnRspQryInstrument(const CVarneObluInstrumentField* instrument, CVarneObluRspInfoField* info,
                          int requestId, bool isLast) override {
    std::string call = instrument == nullptr
                           ? std::string("null")
                           : std::string(instrument->InstrumentID) + "@" + instrument->ExchangeID;
    if (isLast) call += " last";
    calls.push_back(call);
    requestIds.push_back(requestId);
    errorIds.push_back(info != nullptr ? info->ErrorID : -1);
  }
  void OnFrontDisconnected(int reason) override { reasons.push_back(reason); }

  std::vector<std::string> calls;
  std::vector<int> requestIds;
  std::vector<int> errorIds;
  std::vector<int> reasons;
};

// Records the library calls of the data manager.
class RecordingChannel : public qz_test::CNullChannel {
 public:
  int Close(int channel) override {
    calls.push_back("close " + std::to_string(channel));
    return 0;
  }
  int StopConnect(int channel) override {
    calls.push_back("stop " + std::to_string(channel));
    return 0;
  }
  std::vector<std::string> calls;
};

class DataMgrAnswersTest : public ::testing::Test {
 protected:
  DataMgrAnswersTest() {
    std::memset(&session_, 0, sizeof(session_));
    session_.InstanceNo = 4;
    session_.ChannelNo = 2;
    AddInstrument("a2001", "DCE", "a");
    AddInstrument("a2005", "DCE", "a");
    AddInstrument("cu2001", "SHFE", "cu");
    AddInstrument("a2001", "XDCE", "a");
  }
  void AddInstrument(const char* id, const char* exchange, const char* product) {
    SQZFInstrInfoField record;
    std::memset(&record, 0, sizeof(record));
    std::strcpy(record.InstrumentID, id);
    std::strcpy(record.ExchangeID, exchange);
    std::strcpy(record.ProductID, product);
    ASSERT_TRUE(data_.GetInstrumentTable()->AddOrUpdate(record));
  }

  SQZFSessionField session_;
  CMsgQueues queues_;
  RecordingChannel channel_;
  CTraderDataMgr data_{&session_, "/tmp", &queues_, &channel_};
};

TEST_F(DataMgrAnswersTest, InstrumentQueryFilters) {
  struct Case {
    const char* instrument;
    const char* exchange;
    const char* product;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {"a2001", "DCE", "", {"a2001@DCE last"}},
      {"a2001", "", "", {"a2001@DCE", "a2001@XDCE last"}},
      {"", "DCE", "", {"a2001@DCE", "a2005@DCE last"}},
      {"", "", "cu", {"cu2001@SHFE last"}},
      {" ", "SHFE", " ", {"cu2001@SHFE last"}},  // a blank counts as not given
      {"", "", "", {"a2001@DCE", "a2005@DCE", "cu2001@SHFE", "a2001@XDCE last"}},
      {"zz", "", "", {"null last"}},
      {"a2001", "SHFE", "", {"null last"}},
  };
  for (const Case& c : cases) {
    CVarneObluQryInstrumentField query;
    std::memset(&query, 0, sizeof(query));
    std::strcpy(query.InstrumentID, c.instrument);
    std::strcpy(query.ExchangeID, c.exchange);
    std::strcpy(query.ProductID, c.product);
    SQZFMsgField request;
    BuildRequestRecord(request, 4, 6061, 31, &query, sizeof(query), "R||");
    RecordingSpi spi;
    data_.AnswerQryInstrument(request, &spi);
    EXPECT_EQ(spi.calls, c.calls) << c.instrument << "/" << c.exchange << "/" << c.product;
    for (int id : spi.requestIds) EXPECT_EQ(id, 31);
    for (int code : spi.errorIds) EXPECT_EQ(code, 0);
  }
  SQZFMsgField request;
  BuildRequestRecord(request, 4, 6061, 31, nullptr, 0, "R||");
  data_.AnswerQryInstrument(request, nullptr);  // no callback object: no call, no crash
}

TEST_F(DataMgrAnswersTest, AccountExtraAnswer) {
  EXPECT_TRUE(data_.ApplyAccountExtraAnswer("A|x|y|Y|123.5|"));
  EXPECT_DOUBLE_EQ(data_.GetAccountExtra()->Value, 123.5);
  EXPECT_FALSE(data_.ApplyAccountExtraAnswer("A|x|y|N|-12|refused|"));
  EXPECT_FALSE(data_.ApplyAccountExtraAnswer(""));
  EXPECT_DOUBLE_EQ(data_.GetAccountExtra()->Value, 123.5) << "left as it was";
  EXPECT_TRUE(data_.ApplyAccountExtraAnswer("A|x|y|Y||"));
  EXPECT_DOUBLE_EQ(data_.GetAccountExtra()->Value, 0.0);
}

TEST_F(DataMgrAnswersTest, ForcedLogout) {
  SQZFLoginInfoField login;
  std::memset(&login, 0, sizeof(login));
  std::strcpy(login.Password, "pw");
  data_.SetLoginInfo(login);
  data_.SetConnectState(kSessionSynchronised);
  data_.SetSecureLoginMode(kLoginSecure);
  SQZFMsgField notice;
  std::memset(&notice, 0, sizeof(notice));
  notice.InstanceNo = 4;
  notice.FunctionNo = 16011;

  RecordingSpi spi;
  notice.RequestID = kPushFromFlowFile;
  EXPECT_TRUE(data_.OnForcedDisconnect(notice, &spi));
  EXPECT_EQ(data_.GetConnectState(), kSessionSynchronised) << "a replayed notice changes nothing";
  EXPECT_TRUE(spi.reasons.empty());
  EXPECT_TRUE(channel_.calls.empty());

  notice.RequestID = kPushServer;
  EXPECT_TRUE(data_.OnForcedDisconnect(notice, &spi));
  EXPECT_EQ(data_.GetConnectState(), kSessionDisconnected);
  EXPECT_EQ(data_.GetSecureLoginMode(), kLoginSecureRelogin);
  EXPECT_EQ(spi.reasons, std::vector<int>{0x2004});
  // Both channels closed; the query channel does not come back on its own.
  EXPECT_EQ(channel_.calls, (std::vector<std::string>{"close 2", "close 509", "stop 509"}));
  char header[129];
  data_.GetRequestHeader(header, sizeof(header));
  EXPECT_STREQ(header, "") << "the session is reset";
  SQZFMsgField queued;
  ASSERT_TRUE(queues_.Get(kQueueConnect)->Pop(queued, 0));
  EXPECT_EQ(queued.FunctionNo, 16011);

  EXPECT_TRUE(data_.OnForcedDisconnect(notice, &spi));
  EXPECT_EQ(spi.reasons.size(), 1u) << "already disconnected";
  EXPECT_FALSE(queues_.Get(kQueueConnect)->Pop(queued, 0));
}

}  // namespace
