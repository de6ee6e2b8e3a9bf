/*
 * Provides the default set of session steps, none of which does any work. Each override logs its
 * step's name or query number through Missing and, where it returns a value, reports a failure.
 * DefaultSessionSteps hands out the one shared object.
 */
#include "workers/session_steps.h"

#include "runtime/api_log.h"

namespace {

constexpr int kStepMissing = -1;

// Returns the failure code so that an integer step can log and fail in one expression; the other
// steps ignore the result.
int Missing(const char* what) {
  ApiLog().Write(1, "%s not available in this build", what);
  return kStepMissing;
}

class CUnbuiltSessionSteps final : public ISessionSteps {
 public:
  FrontSelect SelectFront(CTraderDataMgr&, int) override {
    Missing("connect routine");
    return FrontSelect::kNothingRegistered;
  }
  ETopicSave SaveTopicRecord(CTraderDataMgr&, const SQZFMsgField&, bool) override {
    Missing("topic file save");
    return ETopicSave::kFailed;
  }
  void ReadInsTopicFile(CTraderDataMgr&, const SQZFMsgField&) override { Missing("instrument cache"); }
  bool ReadTopicFile(CTraderDataMgr&, const SQZFMsgField&, int) override {
    Missing("private flow replay");
    return false;
  }
  int QrySystemInfo(CTraderDataMgr&, int, const char*, const char*) override { return Missing("6250"); }
  int QrySystemParams(CTraderDataMgr&, int) override { return Missing("9901"); }
  int QryExchanges(CTraderDataMgr&, int) override { return Missing("6038"); }
  int QryExchangeTimes(CTraderDataMgr&, int) override { return Missing("6030/6037"); }
  int QryInstrumentChanges(CTraderDataMgr&, int, const char*, const char*) override {
    return Missing("6218");
  }
  void ClearInstruments(CTraderDataMgr&) override { Missing("instrument table"); }
  int LoadAllInstruments(CTraderDataMgr&, int) override { return Missing("instrument load"); }
  int QryCombInstruments(CTraderDataMgr&, int) override { return Missing("6105"); }
  int QryProducts(CTraderDataMgr&, int) override { return Missing("6168"); }
  int QryTradingCodes(CTraderDataMgr&, int) override { return Missing("6040"); }
  int QryAccountRegisters(CTraderDataMgr&, int) override { return Missing("6042"); }
};

}  // namespace

ISessionSteps& DefaultSessionSteps() {
  // Created on the first call and kept until the program ends, so the reference stays valid for
  // callers. The class has no data members, so sharing it is harmless.
  static CUnbuiltSessionSteps steps;
  return steps;
}
