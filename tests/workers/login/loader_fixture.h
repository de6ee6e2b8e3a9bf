#pragma once
// One session's worth of tables and a loader context wired to a scripted
// back office.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "session/tables/exchange_table.h"
#include "session/tables/reference_tables.h"
#include "tests/workers/fake_back_office.h"
#include "workers/login/login_loaders.h"

// The tables of one session and a loader context over them that counts what
// the loaders hand on (cache resets, saved change records, the loaded flag).
class LoaderSession {
 public:
  void Wire(SyncSend send) {
    ctx_.Send = std::move(send);
    ctx_.RequestHeader = "8000|other#QZF|u1001|pw";
    ctx_.BrokerID = "8000";
    ctx_.InstanceNo = 3;
    ctx_.Exchanges = &exchanges_;
    ctx_.Instruments = &instruments_;
    ctx_.TradingCodes = &codes_;
    ctx_.Accounts = &accounts_;
    ctx_.ResetInstrumentCache = [this] { ++cacheResets_; };
    ctx_.SaveInstrumentRecord = [this](const SQZFMsgField& m) { saved_.push_back(m); };
    ctx_.SetInstrumentsLoaded = [this](bool loaded) { loaded_ = loaded; };
  }
  // Empty tables and values, for the next case of a table.
  void ResetSession() {
    exchanges_.Clear();
    instruments_.Clear();
    codes_.Clear();
    accounts_.Clear();
    ctx_.Values = SLoginSyncValues();
    ctx_.Times = SQZFLoginTimeField{};
    cacheResets_ = 0;
    saved_.clear();
    loaded_ = false;
  }

 protected:
  CExchangeInfoTable exchanges_;
  CInstrumentInfoTable instruments_;
  CTradingCodeTable codes_;
  CAccountInfoTable accounts_;
  SLoginSyncContext ctx_;
  int cacheResets_ = 0;
  std::vector<SQZFMsgField> saved_;
  bool loaded_ = false;
};

class LoaderTest : public ::testing::Test, public LoaderSession {
 protected:
  LoaderTest() { Wire(office_.Sender()); }

  // An exchange as the synchronisation stores it.
  void AddExchange(const char* no, const char* id, const char* market = "") {
    SQZFExchangeInfoField e{};
    std::strcpy(e.ExchangeNo, no);
    std::strcpy(e.ExchangeID, id);
    std::strcpy(e.MarketCode, market);
    exchanges_.AddOrUpdate(e);
  }
  std::optional<SQZFExchangeInfoField> Exchange(const char* no) {
    SQZFExchangeInfoField e{};
    std::strcpy(e.ExchangeNo, no);
    SQZFExchangeInfoField out;
    if (exchanges_.Find(e, &out)) return out;
    return std::nullopt;
  }
  std::optional<SQZFInstrInfoField> Instrument(const char* exchangeId, const char* id) {
    SQZFInstrInfoField i{};
    std::strcpy(i.ExchangeID, exchangeId);
    std::strcpy(i.InstrumentID, id);
    SQZFInstrInfoField out;
    if (instruments_.Find(i, &out) && std::strcmp(out.ExchangeID, exchangeId) == 0) return out;
    return std::nullopt;
  }
  // How many requests of `function` went out.
  int Sent(int function) const {
    int n = 0;
    for (int f : office_.Functions) n += f == function;
    return n;
  }

  FakeBackOffice office_;
};
