// The login of the trade-request thread: open and log in the trade channel,
// then the synchronisation chain, then the answer on queue 2.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "comm/qzi_errors.h"
#include "runtime/api_log.h"
#include "runtime/text_utils.h"
#include "session/fronts/front_endpoint.h"
#include "session/queues/queue_post.h"
#include "workers/core/login_answer.h"
#include "workers/login/instrument_load.h"
#include "workers/threads/answer_errors.h"
#include "workers/threads/trade_req_thread.h"

const char kNotSynchronisedText[] = "不在已同步状态：";

namespace {

// Marks the record as failed at a step of the chain.
bool StepFailed(SQZFMsgField& record, const char* step) {
  std::memset(&record.RspInfo, 0, sizeof(record.RspInfo));
  record.RspInfo.ErrorID = 1;
  SafeFormat(record.RspInfo.ErrorMsg, sizeof(record.RspInfo.ErrorMsg), "%s%s", kNotSynchronisedText, step);
  return false;
}

// What the login answer tells of the session.
SLoginResult LoginResultOf(const CAnswerLine& answer) {
  SLoginResult result;
  result.SettlementConfirmed = answer.Field(kLoginFieldSettlementConfirmed);
  result.CosRight = answer.Field(kLoginFieldCosRight);
  result.SessionID = answer.Field(kLoginFieldSessionID);
  result.LoginText = answer.Field(kLoginFieldLoginText);
  result.InsCacheTag = answer.Field(kLoginFieldSystemName);
  result.InsCacheNo = answer.Field(kLoginFieldInsCacheNo);
  return result;
}

}  // namespace

void CTraderReqTradeThread::Login(CWorkerSession& session, SQZFMsgField& record, int channel) {
  CTraderDataMgr& dm = *session.GetDataMgr();
  // A drop of the line during the chain is handled on the push thread (the
  // session becomes disconnected, the connect thread finds the front again):
  // the chain's own end then leaves the session as that left it.
  const unsigned disconnects = dm.GetDisconnectCount();
  const std::string loginText(record.Text, strnlen(record.Text, 1023));
  std::memset(record.Text, 0, sizeof(record.Text));

  SQZFFrontAddressField front;
  dm.GetCurrentFront(&front);
  std::vector<char> reply(kCommReplySize, '\0');
  const int rc = host()->Channel().Open(channel, EndpointOf(front), loginText.c_str(), reply.data());
  reply[kCommReplySize - 1] = '\0';
  SetRecordText(record, reply.data());

  if (rc != 0) {
    SetSendError(host()->Channel(), record, rc);  // the state stays as it is
  } else {
    const CAnswerLine answer(record.Text);
    if (answer.IsNo()) {
      SetAnswerError(record, answer);
      dm.SetConnectStateSince(kSessionFrontFound, disconnects);
    } else if (Synchronise(dm, record, answer, channel)) {
      // Synchronised on a line that has dropped meanwhile: the login failed.
      if (!dm.SetConnectStateSince(kSessionSynchronised, disconnects)) {
        SetSendError(host()->Channel(), record, QZI_NOT_CONNECTED);
      }
    } else {
      dm.SetConnectStateSince(kSessionFrontFound, disconnects);
    }
  }
  PostLoginAnswer(dm, record);
}

bool CTraderReqTradeThread::Synchronise(CTraderDataMgr& dm, SQZFMsgField& record, const CAnswerLine& answer,
                                        int channel) {
  ISessionSteps& steps = host()->Steps();
  dm.SetLoginResult(LoginResultOf(answer));
  const int systemInfo = steps.QrySystemInfo(dm, channel, answer.Field(kLoginFieldTradingDay),
                                             answer.Field(kLoginFieldLoginTime));

  if (systemInfo != 0) {
    if (steps.QrySystemParams(dm, channel) != 0) return StepFailed(record, "前置机查询失败");
    if (steps.QryExchanges(dm, channel) != 0) return StepFailed(record, "交易所查询失败");
    if (steps.QryExchangeTimes(dm, channel) != 0) return StepFailed(record, "时间查询失败");
    // The cache is read only now: its name carries the system mode and the
    // push setting, which on this path only 9901 has brought, and its rows
    // take their exchange from the table that 6038 has just filled. Read
    // before them, the first login of the day would name one file and every
    // later login of the instance another, and the rows would lack their
    // exchange.
    dm.SetInstrumentCacheRead(steps.ReadInsTopicFile(dm, record));
    if (!dm.IsInstrumentsLoaded()) {
      // "No changes" only speaks for instruments the cache brought: without a
      // qualifying cache (none, another day, unreadable) the table holds none,
      // so everything is loaded whatever the back office answers.
      switch (LoadInstruments(steps, dm, channel).failed) {
        case SInstrumentLoad::kNone: break;
        case SInstrumentLoad::kAll: return StepFailed(record, "合约查询失败");
        case SInstrumentLoad::kCombinations: return StepFailed(record, "组合合约查询失败");
        case SInstrumentLoad::kProducts: return StepFailed(record, "品种查询失败");
      }
    }
    if (steps.QryTradingCodes(dm, channel) != 0) return StepFailed(record, "交易编码查询失败");
    steps.QryAccountRegisters(dm, channel);  // its result does not decide the login
  } else {
    // 6250 brought the values of its name and the exchanges; the instruments
    // are loaded on the query channel when a query first needs them.
    dm.SetInstrumentCacheRead(steps.ReadInsTopicFile(dm, record));
    if (!dm.IsSequencedPush() && steps.QryExchanges(dm, channel) != 0) {
      return StepFailed(record, "交易所查询失败");
    }
  }
  if (!steps.ReadTopicFile(dm, record, channel)) return StepFailed(record, "主题订阅失败");
  return true;
}

void CTraderReqTradeThread::PostLoginAnswer(CTraderDataMgr& dm, const SQZFMsgField& record) {
  CMsgQueue* queue = host()->GetQueue(kQueueTradeRsp);
  if (queue == nullptr) {
    PostRecord(queue, kQueueTradeRsp, record, kQueueShortWaitMs, "login");
    return;
  }
  if (queue->Push(record, kQueueShortWaitMs)) return;
  // The answer is the program's only news of the login: it waits for room
  // instead of being dropped.
  ApiLog().Write(1, "login answer of instance %d (function %d) waits for room on queue %d", record.InstanceNo,
                 record.FunctionNo, kQueueTradeRsp);
  while (!ShouldStop()) {
    if (queue->Push(record, kQueueShortWaitMs)) {
      ApiLog().Write(1, "login answer of instance %d delivered to queue %d", record.InstanceNo, kQueueTradeRsp);
      return;
    }
  }
  // Stopped before there was room: the program never hears of the login,
  // so the session must not look synchronised.
  if (dm.GetConnectState() == kSessionSynchronised) dm.SetConnectState(kSessionFrontFound);
  ApiLog().Write(1, "login answer of instance %d (function %d) not delivered: the library is stopping",
                 record.InstanceNo, record.FunctionNo);
}
