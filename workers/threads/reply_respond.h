// How the trade-reply handlers answer: the caller's request record as the
// message carried it, and one response callback followed by its trace line.
#pragma once
#include <cstring>

#include "session/queues/request_record.h"
#include "workers/threads/trade_rsp_thread.h"

// The caller's request record, or null when the message carries none: a
// request refused for its null record travels with an empty record area.
template <typename Record>
Record* CallerRecordOrNull(const SQZFMsgField& message, Record* copy) {
  *copy = CallerRecord<Record>(message);
  static const Record kNone{};
  return std::memcmp(copy, &kNone, sizeof(Record)) == 0 ? nullptr : copy;
}

// A response callback of the program's callback object for the interface
// Spi (when one is registered), then its trace line (always, unless trace
// is null), through CWorkerSession::CallCallback.
template <typename Spi, typename Record, typename Callback, typename Trace>
void RespondOn(CTraderRspTradeThread::Reply& r, const char* name, Record* record, Callback callback, Trace trace) {
  r.session.CallCallback<Spi>(
      name, [&](Spi& spi) { (spi.*callback)(record, &r.info, r.requestId, r.isLast); },
      [&] {
        if (trace != nullptr) (r.trace.*trace)(record, &r.info, r.requestId, r.isLast);
      });
}

// The same without a trace line.
template <typename Spi, typename Record, typename Callback>
void RespondOn(CTraderRspTradeThread::Reply& r, const char* name, Record* record, Callback callback) {
  r.session.CallCallback<Spi>(
      name, [&](Spi& spi) { (spi.*callback)(record, &r.info, r.requestId, r.isLast); }, NoTrace);
}

// On the trader callback object.
template <typename Record, typename Callback, typename Trace>
void Respond(CTraderRspTradeThread::Reply& r, const char* name, Record* record, Callback callback, Trace trace) {
  RespondOn<QuazmereAPI::CVarneObluTraderSpi>(r, name, record, callback, trace);
}
