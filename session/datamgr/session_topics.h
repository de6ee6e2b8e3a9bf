// CSessionTopics: one session's topic files bound to its data manager - the
// topic files' view of the session (its values, the queues, the instrument
// table, the trade tables and the trade channel). The data manager owns one.
#pragma once
#include "session/topics/topic_files.h"

class CTraderDataMgr;

class CSessionTopics final : public ITopicHost {
 public:
  // dm: the owner; its tables and flow path outlive this object.
  explicit CSessionTopics(CTraderDataMgr& dm);
  CSessionTopics(const CSessionTopics&) = delete;
  CSessionTopics& operator=(const CSessionTopics&) = delete;

  CTopicFiles& Files() { return files_; }

  STopicValues TopicValues() override;
  bool PushMessage(int queue, const SQZFMsgField& record, int waitMs) override;
  void LoadInstrumentRecord(const SQZFMsgField& record) override;
  void ClearTradeTables() override;
  int SendTradeRequest(const char* request, char* reply) override;
  void SaveDeliveredRecords() override;

 private:
  CTraderDataMgr& dm_;
  CTopicFiles files_;  // after dm_: it reads the session through this object
};
