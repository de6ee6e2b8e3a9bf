/*
 * Receives pushed data from the channel and turns it into records on the push queue. Run waits for
 * a queue, receives one buffer at a time, finds the session by channel and hands the buffer to
 * QueuePushLines, which posts one record per line. The record carries the session's instance
 * number, by which its receiver can find the session again.
 */
#include "workers/recv_thread.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "comm/slist.h"
#include "workers/queue_post.h"

int CTraderRecvThread::QueuePushLines(CMsgQueue* queue, int instanceNo, const char* data, int length) {
  SQZFMsgField record;
  std::memset(&record, 0, sizeof(record));
  record.InstanceNo = instanceNo;
  CSList fields;
  int queued = 0;
  int at = 0;
  // Lines are separated by NUL, and an empty line ends the buffer: "ab", NUL, "cd", NUL, NUL gives
  // two records. A line that cannot be posted is not counted, and the scan goes on.
  while (at < length && data[at] != '\0') {
    const char* line = data + at;
    const void* end = std::memchr(line, '\0', static_cast<std::size_t>(length - at));
    const int lineLength = end != nullptr ? static_cast<int>(static_cast<const char*>(end) - line) : length - at;
    const std::string text(line, static_cast<std::size_t>(lineLength));
    fields.Parse(text.c_str());
    record.FunctionNo = std::atoi(fields.GetAt(3));
    std::memset(record.Text, 0, sizeof(record.Text));
    std::memcpy(record.Text, text.data(), std::min<std::size_t>(text.size(), kMsgTextMax));
    record.IsLast = 1;
    record.RequestID = kPushServer;
    if (PostRecord(queue, kQueuePush, record, kQueueWaitMs, "push reception")) ++queued;
    at += lineLength + 1;
  }
  return queued;
}

namespace {
constexpr int kNothingPushed = -2;
}  // namespace

void CTraderRecvThread::Run() {
  std::vector<char> buffer(kChannelReplySize + 1, '\0');
  while (!ShouldStop()) {
    CMsgQueue* queue = host()->GetQueue(kQueuePush);
    if (queue == nullptr) {
      SleepMs(kQueuePopWaitMs);
      continue;
    }
    std::memset(buffer.data(), 0, buffer.size());
    int channel = 0;
    int length = 0;
    const int rc = host()->Channel().ReceivePush(&channel, buffer.data(), &length, kQueuePopWaitMs);
    if (rc != 0) {
      // Nothing within the wait (-2), or an error the library reported at
      // once: then wait here, so that a library that is down is not polled
      // in a tight loop.
      if (rc != kNothingPushed) SleepMs(kQueuePopWaitMs);
      continue;
    }
    std::shared_ptr<CWorkerSession> session = host()->FindSessionByChannel(channel);
    if (session == nullptr) continue;  // a query channel, or an instance that is gone
    // An impossible length becomes the full size; the buffer was zeroed before the call, so the
    // scan still stops after the received lines.
    if (length < 0 || length > kChannelReplySize) length = kChannelReplySize;
    QueuePushLines(queue, session->GetInstanceNo(), buffer.data(), length);
  }
}
