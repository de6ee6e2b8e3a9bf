/*
 * Sends records of the trade-request queue on their instance's trade channel and passes the
 * outcome to the reply queue. The function number picks a handler. SendDefault, SendCondOrder and
 * SendBulkCancel use Exchange, which overwrites the request in the record with the answer, so what
 * is still needed of the request must be copied first. The error block is set before PostAnswer.
 * The one reply buffer can be shared because a single thread runs the handlers.
 */
#include "workers/threads/trade_req_thread.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "comm/slist.h"
#include "runtime/api_log.h"
#include "runtime/platform/memory.h"
#include "runtime/text_utils.h"
#include "workers/threads/answer_errors.h"
#include "workers/catchup/catchup_handlers.h"
#include "session/queues/queue_post.h"

namespace {

// Copies the request before Exchange replaces it; SendCondOrder needs it again for its second
// send. The copy stops at kRequestTextMax characters even when no terminator is found.
std::string RequestOf(const SQZFMsgField& record) {
  return std::string(record.Text, strnlen(record.Text, kRequestTextMax));
}

}  // namespace

CTraderReqTradeThread::CTraderReqTradeThread(CWorkerHost* host)
    : CTraderQueueThread("CTraderReqTradeThread", host, kQueueTradeReq) {
  handlers_[kFnLogin] = &CTraderReqTradeThread::Login;
  handlers_[kFnCondOrderInsert] = &CTraderReqTradeThread::SendCondOrder;
  handlers_[kFnBulkCancel] = &CTraderReqTradeThread::SendBulkCancel;
  handlers_[kFnCombBulkCancel] = &CTraderReqTradeThread::SendBulkCancel;
  handlers_[kFnExtLogin] = &CTraderReqTradeThread::SecureLogin;
  // The catch-up queries of a login without sequenced push: their answers
  // become pushes on queue 5, nothing goes to queue 2.
  for (int fn : kCatchUpFunctions) handlers_[fn] = &CTraderReqTradeThread::CatchUp;
}

void CTraderReqTradeThread::CatchUp(CWorkerSession& session, SQZFMsgField& record, int channel) {
  RunCatchUpQuery(*host(), session, record, channel);
}

void CTraderReqTradeThread::Handle(SQZFMsgField& record) {
  std::shared_ptr<CWorkerSession> session = host()->FindSession(record.InstanceNo);
  if (session == nullptr || session->GetDataMgr() == nullptr) return;  // released meanwhile
  const int channel = session->GetChannelNo();
  auto found = handlers_.find(record.FunctionNo);
  // A function number without an entry is not an error: it takes the plain path of one request and
  // one answer.
  const Handler handler = found != handlers_.end() ? found->second : &CTraderReqTradeThread::SendDefault;
  (this->*handler)(*session, record, channel);
}

int CTraderReqTradeThread::Exchange(SQZFMsgField& record, int channel) {
  char request[kRequestTextMax + 1];
  const std::size_t length = strnlen(record.Text, kRequestTextMax);
  std::memcpy(request, record.Text, length);
  request[length] = '\0';
  // Emptied first so that a send that writes nothing leaves an empty answer, not the one of the
  // exchange before.
  reply_[0] = '\0';
  const int rc = host()->Channel().Send(channel, request, reply_.data());
  reply_[kCommReplySize - 1] = '\0';
  // Done after a failed send too, so the request text is gone whatever the code says.
  SetRecordText(record, reply_.data());
  return rc;
}

void CTraderReqTradeThread::PostAnswer(const SQZFMsgField& record) {
  PostRecord(host()->GetQueue(kQueueTradeRsp), kQueueTradeRsp, record, kQueueWaitMs, "trade request");
}

void CTraderReqTradeThread::SendDefault(CWorkerSession& /*session*/, SQZFMsgField& record, int channel) {
  record.IsLast = 1;
  // A trade request's notifications follow its answer: the push thread is
  // told, so that it is awake and watching when they come.
  if (CMsgQueue* pushes = host()->GetQueue(kQueuePush)) pushes->Expect();
  const int rc = Exchange(record, channel);
  if (rc != 0) {
    SetSendError(host()->Channel(), record, rc);
  } else {
    SetAnswerError(record, CAnswerLine(record.Text));
  }
  PostAnswer(record);
}

void CTraderReqTradeThread::SendCondOrder(CWorkerSession& /*session*/, SQZFMsgField& record, int channel) {
  const std::string request = RequestOf(record);
  int rc = Exchange(record, channel);
  const CAnswerLine answer(record.Text);
  if (rc != 0) {
    SetSendError(host()->Channel(), record, rc);
  } else if (answer.IsNo()) {
    SetAnswerError(record, answer);
  } else if (answer.Field(39)[0] == '1') {
    // The back office asks for a confirmation: the same request once more
    // with its confirmation field set.
    CSList fields;
    // The request is split into fields, field 25 is set, and the joined line goes back into the
    // record, since Exchange sends from there.
    fields.Parse(request.c_str());
    fields.SetAt(25, "1");
    std::vector<char> confirmed(kCommReplySize, '\0');
    fields.GetBuff(confirmed.data(), confirmed.size(), false);
    SetRecordText(record, confirmed.data());
    rc = Exchange(record, channel);
    if (rc != 0) {
      SetSendError(host()->Channel(), record, rc);
    } else {
      const CAnswerLine second(record.Text);
      if (second.IsNo()) SetAnswerError(record, second);
    }
  }
  // Otherwise the error block stays as the request method set it.
  PostAnswer(record);
}

// The first answer of an accepted bulk cancel is not posted itself; its field 4 says how many
// lines to fetch, one request for each.
void CTraderReqTradeThread::SendBulkCancel(CWorkerSession& session, SQZFMsgField& record, int channel) {
  ITradeChannel& comm = host()->Channel();
  const int rc = Exchange(record, channel);
  const CAnswerLine answer(record.Text);
  if (rc != 0 || answer.IsNo()) {
    if (rc != 0) {
      SetSendError(comm, record, rc);
    } else {
      SetAnswerError(record, answer);
    }
    PostAnswer(record);
    return;
  }
  CTraderDataMgr& dm = *session.GetDataMgr();
  char header[160];
  dm.GetRequestHeader(header, sizeof(header));
  const bool sequenced = dm.IsSequencedPush();

  // Each fetch echoes field 2 of the last line received: the answer for the
  // first, the previous record line after that.
  std::string echo = answer.Field(2);
  std::vector<std::string> kept;
  std::vector<char> line(kCommReplySize, '\0');
  const int count = answer.IntField(4);
  for (int i = 0; i < count; ++i) {
    // If the answer's field 2 is A and the first fetched line's is B, the first two fetches carry
    // A and then B, so they must run strictly in order.
    const std::string fetch = "R||" + echo + "|0|" + header + "|";
    line[0] = '\0';
    const int sent = comm.Send(channel, fetch.c_str(), line.data());
    line[kCommReplySize - 1] = '\0';
    if (sent != 0) {
      SetSendError(comm, record, sent);
      record.IsLast = 1;
      PostAnswer(record);
      break;
    }
    const CAnswerLine fetched(line.data());
    echo = fetched.Field(2);
    // Lines whose field 3 is not 0 are held back until the loop ends, since only then is the last
    // one known. Other lines go out at once, or are dropped under sequenced push.
    if (fetched.IntField(3) != 0) {
      kept.emplace_back(line.data());
    } else if (!sequenced) {
      SetRecordText(record, line.data());
      PostAnswer(record);
    }
  }
  qz::platform::SecureZero(header, sizeof(header));
  for (std::size_t i = 0; i < kept.size(); ++i) {
    SetRecordText(record, kept[i].c_str());
    // With three kept lines the marks are 0, 0 and 1.
    record.IsLast = i + 1 == kept.size() ? 1 : 0;
    PostAnswer(record);
  }
}
