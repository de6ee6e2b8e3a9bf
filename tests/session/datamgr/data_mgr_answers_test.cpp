// The data manager's local answers: the instrument query and the
// account-extra query.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "session/queues/request_record.h"
#include "session/datamgr/trader_data_mgr.h"
#include "tests/support/null_channel.h"

namespace {

// Answers the account-extra query as the back office would, and records it.
class RecordingChannel : public qz_test::CNullChannel {
 public:
  int Send(int channel, const char* request, char* reply) override {
    sent.push_back(std::to_string(channel) + " " + request);
    std::snprintf(reply, kCommReplySize, "%s", answer.c_str());
    return result;
  }
  std::vector<std::string> sent;
  std::string answer = "A|x|y|Y|42.25|";
  int result = 0;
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
      {"a2001", "DCE", "", {"a2001@DCE"}},
      {"a2001", "", "", {"a2001@DCE", "a2001@XDCE"}},
      {"", "DCE", "", {"a2001@DCE", "a2005@DCE"}},
      {"", "", "cu", {"cu2001@SHFE"}},
      {" ", "SHFE", " ", {"cu2001@SHFE"}},  // a blank counts as not given
      {"", "", "", {"a2001@DCE", "a2005@DCE", "cu2001@SHFE", "a2001@XDCE"}},
      {"zz", "", "", {}},
      {"a2001", "SHFE", "", {}},
  };
  for (const Case& c : cases) {
    CVarneObluQryInstrumentField query;
    std::memset(&query, 0, sizeof(query));
    std::strcpy(query.InstrumentID, c.instrument);
    std::strcpy(query.ExchangeID, c.exchange);
    std::strcpy(query.ProductID, c.product);
    SQZFMsgField request;
    BuildRequestRecord(request, 4, 6061, 31, &query, sizeof(query), "R||");
    std::vector<std::string> found;
    for (const CVarneObluInstrumentField& i : data_.FindInstruments(request)) {
      found.push_back(std::string(i.InstrumentID) + "@" + i.ExchangeID);
    }
    EXPECT_EQ(found, c.calls) << c.instrument << "/" << c.exchange << "/" << c.product;
  }
}

TEST_F(DataMgrAnswersTest, AccountExtraQueryGoesThroughTheSessionsChannel) {
  SQZFLoginInfoField login;
  std::memset(&login, 0, sizeof(login));
  std::strcpy(login.BrokerID, "B1");
  std::strcpy(login.UserID, "U1");
  std::strcpy(login.Password, "pw");
  data_.SetLoginInfo(login);
  EXPECT_EQ(data_.QueryAccountExtra(2), 1);
  EXPECT_EQ(channel_.sent, std::vector<std::string>{"2 R||0|6052|B1||U1|pw|"});
  EXPECT_DOUBLE_EQ(data_.GetAccountExtraValue(), 42.25);
  channel_.result = QZI_NOT_CONNECTED;
  channel_.answer = "A|x|y|Y|7|";
  EXPECT_EQ(data_.QueryAccountExtra(2), 0) << "a failed send";
  EXPECT_DOUBLE_EQ(data_.GetAccountExtraValue(), 42.25);
}

TEST_F(DataMgrAnswersTest, AccountExtraAnswer) {
  EXPECT_TRUE(data_.ApplyAccountExtraAnswer("A|x|y|Y|123.5|"));
  EXPECT_DOUBLE_EQ(data_.GetAccountExtraValue(), 123.5);
  EXPECT_FALSE(data_.ApplyAccountExtraAnswer("A|x|y|N|-12|refused|"));
  EXPECT_FALSE(data_.ApplyAccountExtraAnswer(""));
  EXPECT_DOUBLE_EQ(data_.GetAccountExtraValue(), 123.5) << "left as it was";
  EXPECT_TRUE(data_.ApplyAccountExtraAnswer("A|x|y|Y||"));
  EXPECT_DOUBLE_EQ(data_.GetAccountExtraValue(), 0.0);
}

}  // namespace
