// A stand-in for the rest of the session around CTopicFiles: its values,
// its queues as plain lists, and the flow thread's routing of queue 6.
#pragma once

#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "comm/slist.h"
#include "session/topics/topic_files.h"

class FakeTopicHost : public ITopicHost {
 public:
  STopicValues values;
  std::map<int, std::vector<SQZFMsgField>> queues;  // what reached queue 1, 5 and 6
  std::vector<SQZFMsgField> loaded;                 // instrument rows read back
  std::string sentRequest;
  std::string answer = "A||0|Y|1|lt-1|5|7|";
  int clears = 0;
  // Set: a wait for the delivered records runs the flow over these files.
  CTopicFiles* flowFiles = nullptr;

  STopicValues TopicValues() override { return values; }
  bool PushMessage(int queue, const SQZFMsgField& record, int) override {
    queues[queue].push_back(record);
    return true;
  }
  void LoadInstrumentRecord(const SQZFMsgField& record) override { loaded.push_back(record); }
  void ClearTradeTables() override { ++clears; }
  void SaveDeliveredRecords() override {
    if (flowFiles != nullptr) RunFlow(*flowFiles);
  }
  int SendTradeRequest(const char* request, char* reply) override {
    sentRequest = request;
    std::strcpy(reply, answer.c_str());
    return 0;
  }

  // What the flow thread does with every record waiting on queue 6.
  void RunFlow(CTopicFiles& files) {
    std::vector<SQZFMsgField> pending;
    pending.swap(queues[6]);
    for (const SQZFMsgField& r : pending) {
      if (r.FunctionNo == kFnLogin) {
        files.SaveTopicRecord(r, false);
        files.SaveTopicRecord(r, true);
      } else {
        files.SaveTopicRecord(r, r.FunctionNo == kFnInstrumentChanges);
      }
    }
  }
};

// A record whose text holds the given fields at their positions.
inline SQZFMsgField TopicRecord(int function, const std::map<int, std::string>& fields, int requestId = 2002) {
  SQZFMsgField m;
  std::memset(&m, 0, sizeof m);
  m.FunctionNo = function;
  m.RequestID = requestId;
  m.IsLast = 1;
  int last = 0;
  for (const auto& f : fields) last = f.first > last ? f.first : last;
  CSList list;
  for (int i = 0; i <= last; ++i) {
    auto it = fields.find(i);
    list.Add(it != fields.end() ? it->second.c_str() : "");
  }
  list.GetBuff(m.Text, sizeof m.Text, false);
  return m;
}
