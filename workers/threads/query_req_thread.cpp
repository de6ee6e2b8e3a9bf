#include "workers/threads/query_req_thread.h"


#include <cstring>
#include <string>
#include <vector>

#include "runtime/api_log.h"
#include "runtime/platform/clock.h"
#include "runtime/platform/memory.h"
#include "runtime/text_utils.h"
#include "session/queues/ext_query_numbers.h"
#include "session/queues/queue_post.h"
#include "session/queues/request_record.h"
#include "workers/login/instrument_load.h"
#include "workers/threads/answer_errors.h"

const char kEmptyAnswerLine[] = "A|||Y|0||";

namespace {

const char kWaitListFullText[] = "查询请求等待数已达上限";
const char kUnsendableText[] = "query request text missing or too long to send";

std::string RequestOf(const SQZFMsgField& record) {
  return std::string(record.Text, strnlen(record.Text, kRequestTextMax));
}

std::uint64_t NowMs() { return qz::platform::MonotonicMs(); }

// The login block's request header, wiped when it goes.
class CHeader {
 public:
  explicit CHeader(const CTraderDataMgr& dm) { dm.GetRequestHeader(text_, sizeof(text_)); }
  ~CHeader() { qz::platform::SecureZero(text_, sizeof(text_)); }
  CHeader(const CHeader&) = delete;
  CHeader& operator=(const CHeader&) = delete;
  const char* c_str() const { return text_; }

 private:
  char text_[sizeof(SQZFLoginInfoField::RequestHeader)];
};

bool LoadDue(CTraderDataMgr& dm) { return dm.GetSyncValues().SyncBy6250 == 1 && !dm.IsInstrumentsLoaded(); }

// The texts of a failed instrument load, by step.
const char* const kLocalLoadTexts[3] = {"查询合约失败", "查询组合合约失败", "查询品种失败"};
const char* const kQueryLoadTexts[3] = {"查询合约及乘数失败", "查询组合合约及乘数失败", "查询品种及乘数失败"};

bool Starts(const char* text, char a, char b) { return text[0] == a || text[0] == b; }

}  // namespace

CTraderReqQryThread::CTraderReqQryThread(CWorkerHost* host)
    : CTraderQueueThread("CTraderReqQryThread", host, kQueueQueryReq) {
  for (int fn : {kFnQryBrokerAlgos, kFnQrySettlementConfirm, kFnQryInstrument, kFnQryOpenCombPositions,
                 kFnQryInstrumentExt}) {
    handlers_[fn] = &CTraderReqQryThread::LocalAnswer;
  }
  handlers_[kFnQryContractBank] = &CTraderReqQryThread::ContractBanks;
  handlers_[kFnQryAccountregister] = &CTraderReqQryThread::ContractBanks;
  for (int fn : {kFnQryTransferSerial, kFnQryExecOrder, kFnQryLock}) handlers_[fn] = &CTraderReqQryThread::FilteredQuery;
  // The exchange margin rates of one hedge flag: only that flag's lines, the
  // last of them last (and an empty answer when none is).
  handlers_[kFnQryExchangeMarginRate] = &CTraderReqQryThread::FilteredQuery;
  for (int fn : {kFnQryInstrumentMarketData, kFnMaxOrderVolume, kFnQryMarginMonitorKey, kFnCombMaxOrderVolume,
                 kFnQueryBankAccount, 6253, 6093, 6331, kFnQryLockPosition, 6271, 6274, 6277, 6317, 6318}) {
    handlers_[fn] = &CTraderReqQryThread::SingleAnswer;
  }
  handlers_[kFnOrderFollowUp] = &CTraderReqQryThread::OrderFollowUp;
  handlers_[kFnBankBalancePoll] = &CTraderReqQryThread::BalancePoll;
}

// --- the loop and the gate ---------------------------------------------------------

int CTraderReqQryThread::PopWaitMs() {
  // Never longer than the next held record's time, never a spin: with
  // nothing due the pop waits.
  return deferred_.MsUntilNext(NowMs(), kQueuePopWaitMs);
}

EQueryGate CTraderReqQryThread::PassGate(SQZFMsgField& record, CTraderDataMgr& dm) {
  if (IQueryChannelGate* gate = host()->QueryGate()) return gate->Pass(record);
  return dm.GetConnectState() == kSessionSynchronised ? EQueryGate::kOpen : EQueryGate::kWait;
}

void CTraderReqQryThread::Handle(SQZFMsgField& record) {
  std::shared_ptr<CWorkerSession> session = host()->FindSession(record.InstanceNo);
  CTraderDataMgr* dm = session != nullptr ? session->GetDataMgr() : nullptr;
  if (dm == nullptr) return;  // released meanwhile
  switch (PassGate(record, *dm)) {
    case EQueryGate::kWait:
      Wait(record, 0);
      return;
    case EQueryGate::kAnswered:
    case EQueryGate::kGone:
      return;
    case EQueryGate::kOpen:
      break;
  }
  // The session's queries that waited go out first, in their order.
  for (CDeferredRecords::SHeld& held : deferred_.TakeWaiting(record.InstanceNo)) Dispatch(*session, held.record);
  Dispatch(*session, record);
}

void CTraderReqQryThread::Wait(const SQZFMsgField& record, int attempts) {
  if (deferred_.Hold(record, CDeferredRecords::kWaitForSession, NowMs(), CDeferredRecords::NextDelay(attempts),
                     attempts)) {
    return;
  }
  // No room to wait: the program hears of the query at once.
  PostError(record, kQueryWaitListFull, kWaitListFullText);
}

void CTraderReqQryThread::TakeDue() {
  for (;;) {
    std::vector<CDeferredRecords::SHeld> due = deferred_.TakeDue(NowMs());
    if (due.empty()) return;
    std::shared_ptr<CWorkerSession> session = host()->FindSession(due.front().record.InstanceNo);
    CTraderDataMgr* dm = session != nullptr ? session->GetDataMgr() : nullptr;
    if (dm == nullptr) continue;  // released while its queries waited
    for (std::size_t i = 0; i < due.size(); ++i) {
      SQZFMsgField& record = due[i].record;
      const EQueryGate gate = due[i].kind == CDeferredRecords::kScheduled ? EQueryGate::kOpen : PassGate(record, *dm);
      if (gate == EQueryGate::kWait) {
        // Still not ready: this one and the rest wait on, in their order.
        for (std::size_t j = i; j < due.size(); ++j) Wait(due[j].record, due[j].attempts + 1);
        break;
      }
      if (gate == EQueryGate::kOpen) Dispatch(*session, record);
    }
  }
}

void CTraderReqQryThread::Dispatch(CWorkerSession& session, SQZFMsgField& record) {
  CTraderDataMgr* dm = session.GetDataMgr();
  if (dm == nullptr) return;
  if ((record.Text[0] == '\0' && !session.BuildQueryText(record)) ||
      strnlen(record.Text, sizeof(record.Text)) > kRequestTextMax) {
    // Sent cut, the back office would read other values than the caller's;
    // the program hears of the query instead of waiting for ever.
    ApiLog().Write(1, "[%d]query of function %d has no request text that can be sent: answered with an error",
                   record.InstanceNo, record.FunctionNo);
    std::memset(record.Text, 0, sizeof(record.Text));
    PostError(record, kQueryTextUnsendable, kUnsendableText);
    return;
  }
  Query q{session, *dm, record, kQueryChannelBase - session.GetChannelNo()};
  auto found = handlers_.find(record.FunctionNo);
  (this->*(found != handlers_.end() ? found->second : &CTraderReqQryThread::DefaultQuery))(q);
}

// --- exchanges -------------------------------------------------------------------

void CTraderReqQryThread::Post(const SQZFMsgField& record) {
  PostRecord(host()->GetQueue(kQueueQueryRsp), kQueueQueryRsp, record, kQueueWaitMs, "query request");
}

char* CTraderReqQryThread::Reply() {
  reply_[0] = '\0';
  return reply_.data();
}

void CTraderReqQryThread::PostError(const SQZFMsgField& record, int code, const char* text) {
  SQZFMsgField answer = record;
  std::memset(&answer.RspInfo, 0, sizeof(answer.RspInfo));
  answer.RspInfo.ErrorID = code;
  SafeStrCopy(answer.RspInfo.ErrorMsg, text, sizeof(answer.RspInfo.ErrorMsg) - 1);
  answer.IsLast = 1;
  answer.HasRecord = 0;
  Post(answer);
}

int CTraderReqQryThread::Exchange(Query& q, const std::string& request) {
  // The record's text keeps what fits of the answer.
  char* reply = Reply();
  const int rc = host()->Channel().Send(q.channel, request.c_str(), reply);
  reply[kCommReplySize - 1] = '\0';
  SetRecordText(q.record, reply);
  return rc;
}

int CTraderReqQryThread::Fetch(Query& q, int count,
                               const std::function<void(const char* line, const CAnswerLine& record)>& onRecord) {
  const CHeader header(q.dm);
  std::string fetch = std::string("R|||0|") + header.c_str() + "|";
  ITradeChannel& channel = host()->Channel();
  const int queryChannel = q.channel;
  const SyncSend send = [this, &channel, queryChannel](const char* request, char* answer, int size) {
    char* reply = Reply();
    const int rc = channel.Send(queryChannel, request, reply);
    reply[kCommReplySize - 1] = '\0';
    SafeStrCopy(answer, reply, static_cast<std::size_t>(size) - 1);
    return rc;
  };
  const int rc = FetchRecords(send, fetch.c_str(), count,
                              [&](const char* line, const CAnswerLine& record, int) { onRecord(line, record); });
  qz::platform::SecureZero(&fetch[0], fetch.size());
  return rc;
}

bool CTraderReqQryThread::CheckAnswer(Query& q, int rc) {
  q.record.IsLast = 1;
  if (rc != 0) {
    SetSendError(host()->Channel(), q.record, rc);
    return false;
  }
  const CAnswerLine answer(q.record.Text);
  if (answer.IsYes()) {
    SetAnswerError(q.record, answer);  // 0 and "正确"
    return true;
  }
  // "N", or an answer that says neither: never a success.
  std::memset(&q.record.RspInfo, 0, sizeof(q.record.RspInfo));
  q.record.RspInfo.ErrorID = answer.RefusalCode();
  SafeStrCopy(q.record.RspInfo.ErrorMsg, answer.IsNo() ? answer.ErrorText() : "", sizeof(q.record.RspInfo.ErrorMsg) - 1);
  return false;
}

void CTraderReqQryThread::PostEmpty(Query& q) {
  SetRecordText(q.record, kEmptyAnswerLine);
  q.record.IsLast = 1;
  q.record.HasRecord = 0;
  Post(q.record);
}

bool CTraderReqQryThread::LoadInstrumentsIfDue(Query& q, const char* const texts[3], bool codeOfAll) {
  if (!LoadDue(q.dm)) return true;
  const SInstrumentLoad load = LoadInstruments(host()->Steps(), q.dm, q.channel);
  if (load.ok()) return true;
  std::memset(&q.record.RspInfo, 0, sizeof(q.record.RspInfo));
  const int step = load.failed == SInstrumentLoad::kAll ? 0 : load.failed == SInstrumentLoad::kCombinations ? 1 : 2;
  q.record.RspInfo.ErrorID = step == 0 && !codeOfAll ? 1 : (load.code != 0 ? load.code : 1);
  SafeStrCopy(q.record.RspInfo.ErrorMsg, texts[step], sizeof(q.record.RspInfo.ErrorMsg) - 1);
  q.record.IsLast = 1;
  q.record.HasRecord = 0;
  return false;
}

// --- handlers --------------------------------------------------------------------------

void CTraderReqQryThread::LocalAnswer(Query& q) {
  // Answered by the query-reply thread from the session's tables; the
  // instruments are loaded first when they are asked for and not there.
  const int fn = q.record.FunctionNo;
  if (fn == kFnQryInstrument || fn == kFnQryInstrumentExt) LoadInstrumentsIfDue(q, kLocalLoadTexts);
  if (fn == kFnQryBrokerAlgos || fn == kFnQrySettlementConfirm) q.record.IsLast = 1;  // one answer each
  Post(q.record);
}

void CTraderReqQryThread::DefaultQuery(Query& q) {
  const int fn = q.record.FunctionNo;
  if (fn == kFnQryTradingAccount || fn == kFnQryTradingAccountExt || fn == kFnQryQZTradingAccount) {
    // The account's extra value rides with its answer (the further-requests
    // interface's account too: read before its answer, never stale).
    const CHeader header(q.dm);
    std::string request = std::string("R||0|6052|") + header.c_str() + "|";
    char* reply = Reply();
    if (host()->Channel().Send(q.channel, request.c_str(), reply) == 0) {
      reply[kCommReplySize - 1] = '\0';
      q.dm.ApplyAccountExtraAnswer(reply);
    }
    qz::platform::SecureZero(&request[0], request.size());
  }
  std::string request = RequestOf(q.record);
  for (;;) {
    const int rc = Exchange(q, request);
    if (CheckAnswer(q, rc)) break;
    if (rc == 0 && q.record.FunctionNo == kFnQryPositionRefusable && CAnswerLine(q.record.Text).IsNo()) {
      // A refused position query is asked again in the plain form.
      const auto position = CallerRecord<CVarneObluQryInvestorPositionField>(q.record);
      const CHeader header(q.dm);
      char text[kRequestTextMax + 1];
      SafeFormat(text, sizeof(text), "R||0|6014|%s||||||%.*s||1|a|", header.c_str(),
                 static_cast<int>(strnlen(position.InstrumentID, sizeof(position.InstrumentID))),
                 position.InstrumentID);
      request = text;
      qz::platform::SecureZero(text, sizeof(text));
      q.record.FunctionNo = kFnQryPosition;
      std::memcpy(&q.record.RspInfo, &RightRspInfo(), sizeof(q.record.RspInfo));
      continue;
    }
    Post(q.record);
    return;
  }
  int count = CAnswerLine(q.record.Text).Count();
  if (count == 0) return PostEmpty(q);
  const bool needsInstruments = q.record.FunctionNo == kFnQryPosition || q.record.FunctionNo == kFnQryMarketData ||
                                q.record.FunctionNo == kFnQryMarketDataExt ||
                                q.record.FunctionNo == kFnQryPositionRefusable;
  if (needsInstruments && LoadDue(q.dm)) {
    if (!LoadInstrumentsIfDue(q, kQueryLoadTexts)) return Post(q.record);
    // The answer came before the instruments: asked again, the second
    // answer is the one that counts.
    if (!CheckAnswer(q, Exchange(q, request))) return Post(q.record);
    count = CAnswerLine(q.record.Text).Count();
    if (count == 0) return PostEmpty(q);
  }
  Deliver(q, count, [](const CAnswerLine&) { return true; });
}

void CTraderReqQryThread::SingleAnswer(Query& q) {
  // The answer line itself carries the result.
  const std::string request = RequestOf(q.record);
  if (CheckAnswer(q, Exchange(q, request)) && q.record.FunctionNo == kFnQryInstrumentMarketData) {
    LoadInstrumentsIfDue(q, kQueryLoadTexts, false);
  }
  q.record.IsLast = 1;
  Post(q.record);
}

void CTraderReqQryThread::ContractBanks(Query& q) {
  const std::string request = RequestOf(q.record);
  if (!CheckAnswer(q, Exchange(q, request))) return Post(q.record);
  // The count is one more than the records.
  const int count = CAnswerLine(q.record.Text).Count() - 1;
  if (count < 1) return PostEmpty(q);
  const bool registers = q.record.FunctionNo == kFnQryAccountregister;
  const auto asked = CallerRecord<CVarneObluQryAccountregisterField>(q.record);
  const std::string bank(asked.BankID, strnlen(asked.BankID, sizeof(asked.BankID)));
  const bool filtered = registers && !bank.empty() && bank != " ";
  // Every matching row is delivered.
  Deliver(q, count, [&](const CAnswerLine& record) { return !filtered || bank == record.Field(4); });
}

void CTraderReqQryThread::FilteredQuery(Query& q) {
  const std::string request(q.record.Text, strnlen(q.record.Text, kMsgTextMax));
  if (!CheckAnswer(q, Exchange(q, request))) return Post(q.record);
  const int count = CAnswerLine(q.record.Text).Count();
  if (count == 0) return PostEmpty(q);
  const int fn = q.record.FunctionNo;
  std::string bank;
  if (fn == kFnQryTransferSerial) {
    const auto asked = CallerRecord<CVarneObluQryTransferSerialField>(q.record);
    bank.assign(asked.BankID, strnlen(asked.BankID, sizeof(asked.BankID)));
    if (bank == " ") bank.clear();
  }
  // The line's hedge code (f8) of a margin-rate request's hedge flag; none:
  // every line.
  char hedgeCode = '\0';
  if (fn == kFnQryExchangeMarginRate) {
    const char asked = CallerRecord<CVarneObluQryExchangeMarginRateField>(q.record).HedgeFlag;
    hedgeCode = asked == '1' ? '0' : asked == '2' ? '2' : asked == '3' ? '1' : '\0';
  }
  auto keep = [&](const CAnswerLine& record) {
    if (fn == kFnQryExchangeMarginRate) return hedgeCode == '\0' || record.Field(8)[0] == hedgeCode;
    if (fn == kFnQryExecOrder) return Starts(record.Field(33), '1', '2');
    if (fn == kFnQryLock) return Starts(record.Field(33), '3', '4');
    const std::string kind = record.Field(17);
    return (kind == "01" || kind == "02" || kind == "05") && (bank.empty() || bank == record.Field(14));
  };
  Deliver(q, count, keep);
}

void CTraderReqQryThread::Deliver(Query& q, int count, const std::function<bool(const CAnswerLine&)>& keep) {
  // Kept rows go out in the order they came. The last one kept is held back
  // until the fetch is over, so that it alone carries is-last; when none is
  // kept the answer is an empty one.
  std::string held;
  auto post = [&](bool last) {
    SetRecordText(q.record, held.c_str());
    q.record.HasRecord = 1;
    q.record.IsLast = last ? 1 : 0;
    Post(q.record);
  };
  const int rc = Fetch(q, count, [&](const char* line, const CAnswerLine& record) {
    if (!keep(record)) return;
    if (!held.empty()) post(false);
    held = line;
  });
  if (!held.empty()) post(rc == 0);
  if (rc != 0) {
    SetSendError(host()->Channel(), q.record, rc);
    q.record.IsLast = 1;
    q.record.HasRecord = 0;
    return Post(q.record);
  }
  if (held.empty()) PostEmpty(q);
}
