/*
 * Binds the abstract session steps to one real trade channel and to the session's data manager.
 * Topic-file steps go straight to the session's topic files, while each query step builds a
 * short-lived context from the session, runs a loader on it and writes the results back. The steps
 * share no state of their own here beyond the channel reference; what one step leaves for the next
 * passes through the data manager.
 */
#include "workers/core/session_steps.h"

#include "session/topics/topic_files.h"
#include "workers/login/login_loaders.h"
#include "workers/login/login_sync_binding.h"

namespace {

class CLiveSessionSteps final : public ISessionSteps {
 public:
  // Keeps only a reference, so the channel must outlive this object.
  explicit CLiveSessionSteps(ITradeChannel& channel) : channel_(channel) {}

  FrontSelect Connect(CTraderDataMgr& dm, int channel, int instanceNo, IFrontConnectSink& sink) override {
    return RunConnectRoutine(*dm.GetFrontRegistry(), channel, instanceNo, channel_, sink);
  }

  bool SaveTopicRecord(CTraderDataMgr& dm, const SQZFMsgField& record, bool instrument) override {
    return dm.GetTopicFiles()->SaveTopicRecord(record, instrument);
  }
  bool ReadInsTopicFile(CTraderDataMgr& dm, const SQZFMsgField& loginAnswer) override {
    // Any outcome other than kReused counts as a cache that was not read.
    return dm.GetTopicFiles()->ReadInsTopicFile(loginAnswer) == InsCacheRead::kReused;
  }
  bool ReadTopicFile(CTraderDataMgr& dm, const SQZFMsgField& loginAnswer, int) override {
    return dm.GetTopicFiles()->ReadTopicFile(loginAnswer);
  }

  int QrySystemInfo(CTraderDataMgr& dm, int channel, const char* tradingDay, const char* loginTime) override {
    // The leading :: is needed: inside the class the plain name would find this method, not the
    // loader. The lambda captures by reference, which holds because Run calls it before returning.
    return Run(dm, channel, [&](SLoginSyncContext& ctx) { return ::QrySystemInfo(ctx, tradingDay, loginTime); });
  }
  int QrySystemParams(CTraderDataMgr& dm, int channel) override {
    return Run(dm, channel, [](SLoginSyncContext& ctx) { return ::QrySystemParams(ctx); });
  }
  int QryExchanges(CTraderDataMgr& dm, int channel) override {
    return Run(dm, channel, [](SLoginSyncContext& ctx) { return ::QryExchanges(ctx); });
  }
  int QryExchangeTimes(CTraderDataMgr& dm, int channel) override {
    return Run(dm, channel, [](SLoginSyncContext& ctx) { return ::QryExchangeTimes(ctx); });
  }
  int QryInstrumentChanges(CTraderDataMgr& dm, int channel, const char* param1, const char* param2) override {
    // Does not use Run, since this loader returns an EInstrumentSync instead of a result with a
    // code, and needs the cache hook set between binding and query.
    SLoginSyncContext ctx;
    BindLoginSync(dm, Send(channel), &ctx);
    // A change query not answered "Y" starts the instrument cache afresh.
    CTopicFiles* topics = dm.GetTopicFiles();
    ctx.ResetInstrumentCache = [topics] { topics->OpenTopicFile(2, true, true); };
    const EInstrumentSync sync = ::QryInstrumentChanges(ctx, ctx.Send, param1, param2);
    StoreLoginSync(dm, ctx);
    // Here 1 means "reload everything" and not an error code; LoadInstruments takes any nonzero
    // value as the full path.
    return sync == EInstrumentSync::kReloadAll ? 1 : 0;
  }
  void ClearInstruments(CTraderDataMgr& dm) override { dm.GetInstrumentTable()->Clear(); }
  int LoadAllInstruments(CTraderDataMgr& dm, int channel) override {
    return Run(dm, channel, [](SLoginSyncContext& ctx) { return ::LoadAllInstruments(ctx, ctx.Send); });
  }
  int QryCombInstruments(CTraderDataMgr& dm, int channel) override {
    return Run(dm, channel, [](SLoginSyncContext& ctx) { return ::QryCombInstruments(ctx, ctx.Send); });
  }
  int QryProducts(CTraderDataMgr& dm, int channel) override {
    return Run(dm, channel, [](SLoginSyncContext& ctx) { return ::QryProducts(ctx, ctx.Send); });
  }
  int QryTradingCodes(CTraderDataMgr& dm, int channel) override {
    return Run(dm, channel, [](SLoginSyncContext& ctx) { return ::QryTradingCodes(ctx); });
  }
  int QryAccountRegisters(CTraderDataMgr& dm, int channel) override {
    return Run(dm, channel, [](SLoginSyncContext& ctx) { return ::QryAccountRegisters(ctx); });
  }

 private:
  SyncSend Send(int channel) { return ChannelSend(channel_, channel); }

  // One loader on a context bound to the session; what it found goes back
  // into the session before the next step reads it.
  template <typename Loader>
  int Run(CTraderDataMgr& dm, int channel, Loader loader) {
    // A fresh context for each step, so the request header with the password lives only as long as
    // the step; the context's destructor wipes it.
    SLoginSyncContext ctx;
    BindLoginSync(dm, Send(channel), &ctx);
    const SLoaderResult result = loader(ctx);
    // Stored whatever the result, because a loader may have set values before it failed, such as
    // the cleared SyncBy6250 flag.
    StoreLoginSync(dm, ctx);
    return result.Code;
  }

  ITradeChannel& channel_;
};

}  // namespace

// The caller owns the returned steps and must keep the channel alive as long as they are used.
std::unique_ptr<ISessionSteps> MakeSessionSteps(ITradeChannel& channel) {
  return std::make_unique<CLiveSessionSteps>(channel);
}
