// A trader callback for the further push handlers: it keeps a copy of every
// exercise order, lock, quote, combination action, status and notice it is
// told of, and the names in call order. The dispatch is driven directly on
// the test's thread, so nothing here is shared between threads.
#pragma once
#include <string>
#include <vector>

#include "tests/workers/push/push_fixture.h"

namespace workers_test {

class MoreSpi : public QuazmereAPI::CVarneObluTraderSpi {
 public:
  void OnRtnExecOrder(const CVarneObluExecOrderField* p) override { Keep("OnRtnExecOrder", execOrders, p); }
  void OnRtnLock(const CVarneObluLockField* p) override { Keep("OnRtnLock", locks, p); }
  void OnRtnQuote(const CVarneObluQuoteField* p) override { Keep("OnRtnQuote", quotes, p); }
  void OnRtnCombAction(const CVarneObluCombActionField* p) override { Keep("OnRtnCombAction", combActions, p); }
  void OnRtnInstrumentStatus(const CVarneObluInstrumentStatusField* p) override {
    Keep("OnRtnInstrumentStatus", statuses, p);
  }
  void OnRtnTradingNotice(const CVarneObluTradingNoticeInfoField* p) override {
    Keep("OnRtnTradingNotice", notices, p);
  }
  void OnRtnFromBankToFutureByFuture(const CVarneObluBankTransferNoticeField* p) override {
    Keep("OnRtnFromBankToFutureByFuture", transfers, p);
  }
  void OnRtnFromFutureToBankByFuture(const CVarneObluBankTransferNoticeField* p) override {
    Keep("OnRtnFromFutureToBankByFuture", transfers, p);
  }
  void OnRtnQueryBankAccountMoneyByFuture(const CVarneObluBankAccountMoneyField* p) override {
    Keep("OnRtnQueryBankAccountMoneyByFuture", balances, p);
  }
  void OnFrontDisconnected(int reason) override { names.push_back("OnFrontDisconnected:" + std::to_string(reason)); }

  std::vector<std::string> names;
  std::vector<CVarneObluExecOrderField> execOrders;
  std::vector<CVarneObluLockField> locks;
  std::vector<CVarneObluQuoteField> quotes;
  std::vector<CVarneObluCombActionField> combActions;
  std::vector<CVarneObluInstrumentStatusField> statuses;
  std::vector<CVarneObluTradingNoticeInfoField> notices;
  std::vector<CVarneObluBankTransferNoticeField> transfers;
  std::vector<CVarneObluBankAccountMoneyField> balances;

 private:
  template <typename T>
  void Keep(const char* name, std::vector<T>& into, const T* p) {
    names.push_back(name);
    if (p != nullptr) into.push_back(*p);
  }
};

// The push fixture with this callback registered instead.
class MorePushTest : public PushTest {
 protected:
  void SetUp() override {
    PushTest::SetUp();
    session_->SetSpi(&more_);
  }
  MoreSpi more_;
};

}  // namespace workers_test
