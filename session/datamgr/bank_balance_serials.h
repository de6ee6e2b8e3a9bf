// CBankBalanceSerials: the bank-balance serials of one session that the
// program has been told of, so that it hears one balance per serial.
//
// A balance asked for by ReqQueryBankAccountMoneyByFuture can reach the
// program twice: through the library's poll of its transfer serial (on the
// query-request thread) and through the back office's balance notice (on the
// push thread). Whichever comes first claims the serial and tells the
// program; the other finds it claimed and stays silent, and a poll still
// running for a claimed serial ends.
//
// The set is bounded: it keeps the latest kCapacity serials (a serial is a
// day's number; older ones cannot come back within a session).
//
// Threads: any; one lock of its own, never held while calling out.
#pragma once
#include <cstddef>
#include <deque>
#include <set>
#include <string>

#include "runtime/locks.h"

class CBankBalanceSerials {
 public:
  static constexpr std::size_t kCapacity = 1024;

  // True once for a serial: the caller tells the program. An empty serial
  // is never remembered (true every time: nothing can match it).
  bool Claim(const std::string& serial);
  // Whether the serial was claimed.
  bool IsClaimed(const std::string& serial) const;
  void Clear();

 private:
  mutable CMUTEX mutex_;
  std::set<std::string> claimed_ QZ_GUARDED_BY(mutex_);
  std::deque<std::string> order_ QZ_GUARDED_BY(mutex_);  // oldest first
};
