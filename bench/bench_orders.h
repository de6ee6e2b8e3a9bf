#pragma once
// Records the end-to-end benchmarks fill the same way: bounded text copies and
// one resting limit buy (1 lot at 3000, good for the day).
#include <cstdio>
#include <cstring>
#include <string>

#include "QZTradeApi.h"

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

}  // namespace benchorders
