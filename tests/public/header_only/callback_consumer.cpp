// A trading program that implements the four callback interfaces, overriding
// only a few callbacks each, and is built from the public headers alone. It
// checks that the library's callback calls (through base pointers, as the
// library makes them) reach the program's overrides, and that a callback the
// program does not override is a harmless no-op.
#include <cstdio>
#include <cstring>

#include "QZTradeApi.h"

using namespace QuazmereAPI;

// The named results keep the values that programs built before the names
// compare with.
static_assert(kReqQueued == 0 && kReqQueueFull == 1 && kReqRefused == -1 && kReqNoRight == -4 &&
                  kReqNotImplemented == -5 && kReqNullRecord == -6 && kReqNotLoggedIn == -7 &&
                  kReqBadQuote == -8 && kReqBadField == 15 && kInitQueued == 1 && kInitQueueFull == 0 &&
                  kDisconnectChannelLost == 0x2002 && kDisconnectForcedLogout == 0x2004,
              "the public results keep their values");

namespace {

class TradingProgram final : public CVarneObluTraderSpi,
                             public CQZCosSpi,
                             public CQZOptionSpi,
                             public CQZVocSpi {
 public:
  void OnFrontConnected() override { ++connected; }
  void OnRspUserLogin(const CVarneObluRspUserLoginField* login, CVarneObluRspInfoField* info,
                      int requestId, bool isLast) override {
    if (login == nullptr && info != nullptr && info->ErrorID == 7 && requestId == 3 && isLast) {
      ++loginAnswers;
    }
  }
  void OnRtnCOSStatus(const CQZCOSStatusField*) override { ++cosStatus; }
  // Both interfaces have an OnRtnCombAction; a class implementing both
  // overrides both (or brings the other in with a using-declaration).
  void OnRtnCombAction(const CQZCombActionField*) override { ++optionCombActions; }
  void OnRtnCombAction(const CVarneObluCombActionField*) override { ++traderCombActions; }
  void OnRtnQZTradingNotice(const CQZTradingNoticeField*) override { ++notices; }

  int connected = 0;
  int loginAnswers = 0;
  int cosStatus = 0;
  int optionCombActions = 0;
  int traderCombActions = 0;
  int notices = 0;
};

int failures = 0;

void Expect(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "FAILED: %s\n", what);
    ++failures;
  }
}

}  // namespace

int main() {
  TradingProgram program;
  // The four registrations a program makes (RegisterSpi, LoadExtApi 0..2).
  CVarneObluTraderSpi* traderSpi = &program;
  CQZCosSpi* cosSpi = &program;
  CQZOptionSpi* optionSpi = &program;
  CQZVocSpi* vocSpi = &program;

  CVarneObluRspInfoField info;
  std::memset(&info, 0, sizeof info);
  info.ErrorID = 7;

  traderSpi->OnFrontConnected();
  traderSpi->OnRspUserLogin(nullptr, &info, 3, true);
  traderSpi->OnRtnOrder(nullptr);  // not overridden
  traderSpi->OnRspQueryBankAccountMoneyByFuture(nullptr, &info, 3, true);
  cosSpi->OnRtnCOSStatus(nullptr);
  cosSpi->OnRspQueryConditionalOrder(nullptr, &info, 4, true);
  optionSpi->OnRtnCombAction(nullptr);
  traderSpi->OnRtnCombAction(nullptr);
  optionSpi->OnRspThreeLegOrderInsert(nullptr, &info, 5, true);
  vocSpi->OnRtnQZTradingNotice(nullptr);
  vocSpi->OnRspQryWithdrawReservedApply(nullptr, &info, 6, true);

  Expect(program.connected == 1, "OnFrontConnected reaches the override");
  Expect(program.loginAnswers == 1, "OnRspUserLogin reaches the override with its arguments");
  Expect(program.cosStatus == 1, "OnRtnCOSStatus reaches the override");
  Expect(program.optionCombActions == 1, "option OnRtnCombAction reaches its override");
  Expect(program.traderCombActions == 1, "trader OnRtnCombAction reaches its override");
  Expect(program.notices == 1, "OnRtnQZTradingNotice reaches the override");
  return failures == 0 ? 0 : 1;
}
