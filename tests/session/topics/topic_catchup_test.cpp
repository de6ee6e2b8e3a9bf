// The catch-up step after a replay, the sequence upkeep and the stored trade
// flows that hold trades back until the catch-up has run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session/topics/topic_files.h"
#include "tests/runtime/scratch_dir.h"
#include "tests/session/topics/topic_test_host.h"

namespace {

// Drives the topic files against a fake host, whose queues collect what would be sent or delivered
// and whose answer is set by the test. The tests subscribe, feed pushes that move the per-flow
// sequences and marks, and save trades that must wait in the two stored-flow tables until
// ReplayTradeFlows puts them on queue 5. Queue 1 receives the catch-up queries.
class TopicCatchUpTest : public ::testing::Test {
 protected:
  TopicCatchUpTest() : files_(host_, trades_, untrades_, dir_.path().c_str()) {
    host_.values.InstanceNo = 4;
    host_.values.LoginText = "lt-1";
    host_.values.RequestHeader = "0001|other#QZF|u1|pw";
  }
  std::vector<int> Functions(int queue) {
    std::vector<int> out;
    for (const SQZFMsgField& m : host_.queues[queue]) out.push_back(m.FunctionNo);
    return out;
  }

  // The declaration order matters: files_ is constructed from the four members above it, so it has
  // to come last. It is then also destroyed first, while the host, the tables and the folder still
  // exist.
  ScratchDir dir_;
  FakeTopicHost host_;
  CTradeFlowTable trades_;
  CUnTradeFlowTable untrades_;
  CTopicFiles files_;
};

TEST_F(TopicCatchUpTest, QueriesQueuedWithoutSequencedPush) {
  ASSERT_TRUE(files_.Subscribe());
  EXPECT_EQ(Functions(1), (std::vector<int>{60261, 61451, 62571, 60361, 60131, 63291}));
  const SQZFMsgField& first = host_.queues[1][0];
  // The request text carries the function number without its last digit, 6026 for 60261, followed
  // by the host's request header.
  EXPECT_STREQ(first.Text, "R||0|6026|0001|other#QZF|u1|pw|2||STATUS|");
  EXPECT_EQ(first.RequestID, kPushLocal);
  EXPECT_EQ(first.InstanceNo, 4);
  EXPECT_STREQ(host_.queues[1][5].Text, "R||0|6329|0001|other#QZF|u1|pw||||||1|0|");

  host_.queues.clear();
  host_.values.PrivateResumeType = 2;  // trades are not asked for again
  ASSERT_TRUE(files_.Subscribe());
  // The last two queries of the full list, 60131 and 63291, are the ones left out.
  EXPECT_EQ(Functions(1), (std::vector<int>{60261, 61451, 62571, 60361}));
}

TEST_F(TopicCatchUpTest, SequencedSubscriptionNeedsAFullPositiveAnswer) {
  host_.values.SequencedPush = 1;
  // In "0,41/7,0" the number before the slash is the sequence, here 41 for flow 1. The next record
  // gives flow 2 the sequence 95, and both numbers must turn up in the request checked below.
  files_.TrackTopicSequence(TopicRecord(16002, {{0, "B"}, {1, "1"}, {2, "0,41/7,0"}}, kPushFromFlowFile));
  files_.TrackTopicSequence(TopicRecord(16002, {{0, "B"}, {1, "2"}, {2, "0,95/7,0"}}, kPushFromFlowFile));
  const struct {
    const char* answer;
    bool ok;
  } cases[] = {
      {"A||0|Y|1|lt-1|5|7|", true},
      {"A||0|Y|1|lt-1|5|0|", false},  // field 7 "0"
      {"A||0|Y|1|lt-1|0|7|", false},
      {"A||0|N|1|lt-1|5|7|", false},
      {"A||0|Y|1|lt-9|5|7|", false},  // another login text
  };
  for (const auto& c : cases) {
    host_.answer = c.answer;
    EXPECT_EQ(files_.Subscribe(), c.ok) << c.answer;
  }
  // Read after five calls, so it also shows that neither the accepted nor the refused answers
  // changed the two sequences.
  EXPECT_EQ(host_.sentRequest, "R||0|5457|0001|other#QZF|u1|pw|1|2,41|2,95|");
  // With sequenced push the single request takes the place of the queries, and a refused answer
  // does not fall back to them.
  EXPECT_TRUE(host_.queues[1].empty());
}

TEST_F(TopicCatchUpTest, SequenceUpkeepByFlowAndLivePushMark) {
  auto push = [](const char* flow, const char* seq, int origin) {
    return TopicRecord(16002, {{0, "B"}, {1, flow}, {2, seq}}, origin);
  };
  files_.TrackTopicSequence(push("2", "0,10/3,0", kPushFromFlowFile));  // a replayed mark changes no flag
  CTopicFiles::TopicState s = files_.State();
  EXPECT_EQ(s.lastSequence2, 10);
  EXPECT_TRUE(s.catchUp2);
  // Sequence and mark follow different rules: 8 is below the stored 10 and is dropped, while the
  // mark 5 is taken and clears the flag of flow 2 alone.
  files_.TrackTopicSequence(push("2", "0,8/5,0", kPushServer));  // lower sequence kept, mark taken
  s = files_.State();
  EXPECT_EQ(s.lastSequence2, 10);
  EXPECT_FALSE(s.catchUp2);
  EXPECT_EQ(s.catchUpMark2, 5);
  EXPECT_TRUE(s.catchUp1);
  files_.TrackTopicSequence(push("1", "0,3/9,0", kPushServer));
  files_.TrackTopicSequence(push("7", "0,99/99,0", kPushServer));  // another flow changes nothing
  s = files_.State();
  EXPECT_EQ(s.lastSequence1, 3);
  EXPECT_EQ(s.catchUpMark1, 9);
  EXPECT_FALSE(s.catchUp1);
  EXPECT_EQ(s.lastSequence2, 10);
  // A reset raises both flags again and zeroes the sequences and marks.
  files_.ResetTopicState();
  s = files_.State();
  EXPECT_TRUE(s.catchUp1 && s.catchUp2);
  EXPECT_EQ(s.lastSequence1 + s.lastSequence2 + s.catchUpMark1 + s.catchUpMark2, 0);
}

TEST_F(TopicCatchUpTest, ReplayedTradesWaitInTheStoredFlowsUntilTheLastCatchUpAnswer) {
  host_.values.TradingDay = "20261228";
  host_.values.UserID = "u1";
  SQZFMsgField login = TopicRecord(kFnLogin, {{8, "20261228"}, {43, "lt-1"}}, 1);
  // The two login steps run in this order with the flow run between them, so that the private flow
  // is open for the saves that follow. The second ReadTopicFile below then replays what was saved.
  files_.ReadInsTopicFile(login);
  host_.RunFlow(files_);
  ASSERT_TRUE(files_.ReadTopicFile(login));
  host_.RunFlow(files_);
  files_.SaveTopicRecord(TopicRecord(kPushTrade, {{3, "16005"}, {8, "20261228"}, {28, "10"}}), false);
  files_.SaveTopicRecord(TopicRecord(16002, {{3, "16002"}, {4, "order"}}), false);
  files_.SaveTopicRecord(TopicRecord(kPushTrade, {{3, "16005"}, {8, "20261228"}, {28, "9"}}), false);
  files_.SaveTopicRecord(TopicRecord(kPushCombAction, {{3, "16016"}, {9, "c"}, {10, "b"}, {11, "20261228"}}), false);
  // This combination push has a number in field 55 and an earlier day in field 11. It is replayed
  // among the trade flows, ahead of both trades, while the one above it without that number comes
  // after them.
  files_.SaveTopicRecord(TopicRecord(kPushCombAction, {{3, "16016"}, {11, "20261227"}, {55, "99"}}), false);
  // The channel-lost push must not come back at all: it is missing from queue 5 after the login
  // and from the later replay.
  files_.SaveTopicRecord(TopicRecord(kPushChannelLost, {{3, "16007"}}, 0), false);

  host_.queues.clear();
  ASSERT_TRUE(files_.ReadTopicFile(login));
  // Only the order went on at once; trades wait in the stored flows.
  EXPECT_EQ(Functions(5), (std::vector<int>{16002}));
  // Empties the queue so that the list below holds only what ReplayTradeFlows adds.
  host_.queues.clear();
  files_.ReplayTradeFlows();
  std::vector<std::string> order;
  for (const SQZFMsgField& m : host_.queues[5]) {
    CSList f;
    f.Parse(m.Text);
    // Joins the function number with fields 28, 55 and 9. A blank field reads as one space, so
    // sequence 9 without the other two gives "16005@9" and two spaces.
    order.push_back(std::string(f.GetAt(3)) + "@" + f.GetAt(28) + f.GetAt(55) + f.GetAt(9));
  }
  // Trade flows by trading day, then by sequence as a number; then combinations.
  EXPECT_EQ(order, (std::vector<std::string>{"16016@ 99 ", "16005@9  ", "16005@10  ", "16016@  c"}));
}

// The same trade from the flow file's replay and from the catch-up meet
// under one key: the replayed copy stays (the program knows it and the file
// has it); between two catch-up copies the later one wins.
TEST_F(TopicCatchUpTest, ACatchUpCopyNeverReplacesTheReplayedTradeOfItsKey) {
  SQZFMsgField replayed = TopicRecord(kPushTrade, {{3, "16005"}, {4, "replayed"}});
  replayed.RequestID = kPushFromFlowFile;
  SQZFMsgField caught = TopicRecord(kPushTrade, {{3, "16005"}, {4, "caught up"}});
  caught.RequestID = kPushLocal;
  SQZFMsgField later = TopicRecord(kPushTrade, {{3, "16005"}, {4, "caught up again"}});
  later.RequestID = kPushLocal;
  files_.AddTradeFlow("20261228", "10", replayed);
  // Key 10 already holds the copy from the flow file, so this one is dropped. Under key 11 both
  // copies are local, and the second overwrites the first.
  files_.AddTradeFlow("20261228", "10", caught);
  files_.AddTradeFlow("20261228", "11", caught);
  files_.AddTradeFlow("20261228", "11", later);
  files_.ReplayTradeFlows();
  std::vector<std::string> texts;
  for (const SQZFMsgField& m : host_.queues[5]) {
    CSList f;
    f.Parse(m.Text);
    // The origin is added to the text to show that a stored record keeps its RequestID through the
    // replay, 2000 for the flow file and 2001 for the catch-up.
    texts.push_back(std::string(f.GetAt(4)) + "/" + std::to_string(m.RequestID));
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"replayed/2000", "caught up again/2001"}));
}

}  // namespace
