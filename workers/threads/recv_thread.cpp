#include "workers/threads/recv_thread.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "runtime/api_log.h"
#include "session/fields/answer_numbers.h"
#include "session/queues/queue_post.h"

namespace {

// Field 3 of a push line (its function number) as a number; 0 when the
// line has fewer fields or the field is empty.
int FunctionOfLine(const char* line, std::size_t length) {
  std::size_t at = 0;
  for (int bars = 0; bars < 3; ++at) {
    if (at >= length) return 0;
    if (line[at] == '|') ++bars;
  }
  char field[16];
  std::size_t n = 0;
  while (at + n < length && line[at + n] != '|' && n + 1 < sizeof field) {
    field[n] = line[at + n];
    ++n;
  }
  field[n] = '\0';
  return AnswerInt(field);
}

}  // namespace

int CTraderRecvThread::QueuePushLines(CMsgQueue* queue, int instanceNo, const char* data, int length) {
  // One record per thread, cleared once: a push record reaches the flow file
  // whole, so every byte beyond the text's terminator stays zero. Each line
  // clears only what the line before it left beyond its own end.
  thread_local SQZFMsgField record{};
  record.InstanceNo = instanceNo;
  int queued = 0;
  int at = 0;
  while (at < length && data[at] != '\0') {
    const char* line = data + at;
    const void* end = std::memchr(line, '\0', static_cast<std::size_t>(length - at));
    const int lineLength = end != nullptr ? static_cast<int>(static_cast<const char*>(end) - line) : length - at;
    const std::size_t kept = std::min<std::size_t>(static_cast<std::size_t>(lineLength), kMsgTextMax);
    const std::size_t before = strnlen(record.Text, sizeof(record.Text));
    std::memcpy(record.Text, line, kept);
    if (before > kept) std::memset(record.Text + kept, 0, before - kept);
    record.FunctionNo = FunctionOfLine(line, static_cast<std::size_t>(lineLength));
    record.IsLast = 1;
    record.RequestID = kPushServer;
    if (PostRecord(queue, kQueuePush, record, kQueueWaitMs, "push reception")) ++queued;
    at += lineLength + 1;
  }
  return queued;
}

void CTraderRecvThread::Run() {
  std::vector<char> buffer(kCommReplySize + 1, '\0');
  while (!ShouldStop()) {
    CMsgQueue* queue = host()->GetQueue(kQueuePush);
    if (queue == nullptr) {
      SleepMs(kQueuePopWaitMs);
      continue;
    }
    int channel = 0;  // the receive terminates what it writes; the lines are read within length
    int length = 0;
    const int rc = host()->Channel().ReceivePush(&channel, buffer.data(), &length, kQueuePopWaitMs);
    ApiLog().FlushIfDue();
    if (rc != 0) {
      // Nothing within the wait (QZI_TIMEOUT), or an error the library reported at
      // once: then wait here, so that a library that is down is not polled
      // in a tight loop.
      if (rc != QZI_TIMEOUT) SleepMs(kQueuePopWaitMs);
      continue;
    }
    std::shared_ptr<CWorkerSession> session = host()->FindSessionByChannel(channel);
    if (session == nullptr) continue;  // a query channel, or an instance that is gone
    if (length < 0 || length > kCommReplySize) length = kCommReplySize;
    QueuePushLines(queue, session->GetInstanceNo(), buffer.data(), length);
  }
}
