#pragma once
// What the end-to-end benchmarks share: records filled the same way
// (bounded text copies and one resting limit buy, 1 lot at 3000, good for
// the day), a callback object that counts what arrives, and the spin that
// waits on its counters.
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "QZTradeApi.h"
#include "runtime/platform/clock.h"

namespace benchorders {

template <std::size_t N>
void Copy(char (&field)[N], const std::string& value) {
  std::snprintf(field, N, "%s", value.c_str());
}

inline CVarneObluInputOrderField LimitBuy(const std::string& user, const std::string& instrument,
                                          const std::string& exchange) {
  CVarneObluInputOrderField o;
  std::memset(&o, 0, sizeof o);
  Copy(o.BrokerID, "8888");
  Copy(o.InvestorID, user);
  Copy(o.UserID, user);
  Copy(o.InstrumentID, instrument);
  Copy(o.ExchangeID, exchange);
  o.Direction = '0';
  o.OpenCloseFlags[0] = '0';
  o.HedgeFlags[0] = '1';
  o.PriceType = '2';
  o.LimitPrice = 3000;
  o.Volume = 1;
  o.ValidityType = '3';
  o.FillCondition = '1';
  o.TriggerCondition = '1';
  return o;
}

constexpr std::uint64_t kWaitNs = 15'000'000'000ULL;  // safety net of every wait

// Counts what arrives; the caller spins on the counters.
class CountingSpi : public QuazmereAPI::CVarneObluTraderSpi {
 public:
  void OnFrontConnected() override { connected.store(true, std::memory_order_release); }
  void OnRspUserLogin(const CVarneObluRspUserLoginField*, CVarneObluRspInfoField* info, int, bool) override {
    loginCode.store(info != nullptr ? info->ErrorID : -1, std::memory_order_relaxed);
    loggedIn.store(true, std::memory_order_release);
  }
  void OnRtnOrder(const CVarneObluOrderField*) override { orders.fetch_add(1, std::memory_order_release); }
  void OnRtnTrade(const CVarneObluTradeField*) override { trades.fetch_add(1, std::memory_order_release); }
  void OnRspOrderInsert(const CVarneObluInputOrderField*, CVarneObluRspInfoField*, int, bool) override {
    refusals.fetch_add(1, std::memory_order_release);
  }
  void OnRspQueryBankAccountMoneyByFuture(const CVarneObluBankAccountQueryField*, CVarneObluRspInfoField*, int,
                                          bool) override {
    balances.fetch_add(1, std::memory_order_release);
  }

  std::atomic<bool> connected{false};
  std::atomic<bool> loggedIn{false};
  std::atomic<int> loginCode{-1};
  std::atomic<long> orders{0};
  std::atomic<long> trades{0};
  std::atomic<long> refusals{0};
  std::atomic<long> balances{0};
};

// Spins (yielding) until done() holds; false after kWaitNs.
template <typename Done>
bool SpinUntil(Done done) {
  const std::uint64_t until = qz::platform::MonotonicNs() + kWaitNs;
  while (!done()) {
    if (qz::platform::MonotonicNs() > until) return false;
    std::this_thread::yield();
  }
  return true;
}

}  // namespace benchorders
