// The answers of the trader queries as a test's callback object keeps them:
// each callback with a copy of its record, its error block and flags, and
// the worker thread it came on; waits on them, under the log's own lock.
//
// A callback object defines each callback of QZ_TEST_QUERY_CALLBACKS (an
// X-macro of callback name and record type) to call Keep with its
// arguments and the record's size.
#pragma once
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "QZTradeApi.h"
#include "workers/core/trace_sink.h"
#include "workers/threads/worker_thread.h"

// The response callbacks of the trader queries: X(callback, record type);
// those with a trace line, and three without.
#define QZ_TEST_QUERY_CALLBACKS(X)                                  \
  QZ_QUERY_RESPONSES(X)                                             \
  X(OnRspQryProductExchangeRate, CVarneObluProductExchangeRateField) \
  X(OnRspQryFn6256, CVarneObluFn6256Field)                          \
  X(OnRspQryCombAction, CVarneObluCombActionField)

namespace qz_test {

// One answer as it arrived.
struct Answer {
  std::string name;
  std::string thread;         // the worker thread's name, "" off the workers
  std::vector<char> record;   // empty for a null record
  int code = -999;            // the error block's, -999 without one
  std::string text;
  int requestId = 0;
  bool isLast = false;
  bool hadRecord() const { return !record.empty(); }
  template <typename Record>
  Record As() const {
    Record r{};
    if (record.size() == sizeof(r)) std::memcpy(&r, record.data(), sizeof(r));
    return r;
  }
};

class CAnswerLog {
 public:
  static constexpr int kWaitMs = 15000;

  void Keep(const char* name, const void* record, std::size_t size, const CVarneObluRspInfoField* info,
            int requestId, bool isLast) {
    Answer answer;
    answer.name = name;
    const CThreadBase* worker = CurrentWorkerThread();
    answer.thread = worker != nullptr ? worker->GetName() : "";
    if (record != nullptr) {
      const char* bytes = static_cast<const char*>(record);
      answer.record.assign(bytes, bytes + size);
    }
    answer.code = info != nullptr ? info->ErrorID : -999;
    answer.text = info != nullptr ? info->ErrorMsg : "";
    answer.requestId = requestId;
    answer.isLast = isLast;
    std::function<void(const Answer&)> hook;
    {
      std::lock_guard<std::mutex> hold(mutex_);
      answers_.push_back(answer);
      hook = hook_;
      changed_.notify_all();
    }
    if (hook) hook(answer);
  }

  // Waits until `count` answers arrived.
  bool WaitCount(std::size_t count, int waitMs = kWaitMs) {
    std::unique_lock<std::mutex> hold(mutex_);
    return changed_.wait_for(hold, std::chrono::milliseconds(waitMs), [&] { return answers_.size() >= count; });
  }
  // Waits for an answer with is-last of that request id.
  bool WaitLast(int requestId, int waitMs = kWaitMs) {
    std::unique_lock<std::mutex> hold(mutex_);
    return changed_.wait_for(hold, std::chrono::milliseconds(waitMs), [&] {
      for (const Answer& a : answers_) {
        if (a.requestId == requestId && a.isLast) return true;
      }
      return false;
    });
  }
  // The answers of one request id in arrival order (every one with -1).
  std::vector<Answer> Of(int requestId = -1) {
    std::lock_guard<std::mutex> hold(mutex_);
    std::vector<Answer> out;
    for (const Answer& a : answers_) {
      if (requestId < 0 || a.requestId == requestId) out.push_back(a);
    }
    return out;
  }
  void Clear() {
    std::lock_guard<std::mutex> hold(mutex_);
    answers_.clear();
  }
  // Runs inside each answer's callback, after it is kept (on the worker).
  void OnEach(std::function<void(const Answer&)> hook) {
    std::lock_guard<std::mutex> hold(mutex_);
    hook_ = std::move(hook);
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Answer> answers_;
  std::function<void(const Answer&)> hook_;
};

}  // namespace qz_test
