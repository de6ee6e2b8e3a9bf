/*
 * Keeps claimed serials in a set for lookup and a deque for age, changed together under one lock,
 * so the 1025th serial drops the oldest from both.
 */
#include "session/datamgr/bank_balance_serials.h"

bool CBankBalanceSerials::Claim(const std::string& serial) {
  if (serial.empty()) return true;
  CPMUTEX hold(mutex_);
  if (!claimed_.insert(serial).second) return false;
  order_.push_back(serial);
  if (order_.size() > kCapacity) {
    claimed_.erase(order_.front());
    order_.pop_front();
  }
  return true;
}

bool CBankBalanceSerials::IsClaimed(const std::string& serial) const {
  CPMUTEX hold(mutex_);
  return claimed_.count(serial) != 0;
}

void CBankBalanceSerials::Clear() {
  CPMUTEX hold(mutex_);
  claimed_.clear();
  order_.clear();
}
