// Login synchronisation: the full instrument load, over loopback against the
// simulated front (one synchronous round trip per instrument) and from rows
// already in memory (row building and table inserts only).
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "comm/comm_wrappers.h"
#include "bench/spin_budget.h"
#include "tools/simfront/login_chain_scenario.h"
#include "tools/simfront/sim_front.h"
#include "workers/login/login_loaders.h"
#include "workers/login/login_sync_binding.h"

namespace {

// Times LoadAllInstruments with two sources behind the same Send hook: the comm wrappers talking
// to a simulated front, and a lambda that answers from prepared rows. Session owns the tables and
// hands the loader pointers to them through its context. Both benchmarks fill the exchange table
// once, before the loop, and clear the instrument table before each load, so that each pass
// inserts into an empty one.
const std::uint8_t kKey[24] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};

void IgnoreStatus(int, int, int) {}

// ctx points at the tables of this very object, so a copied or moved Session would still point at
// the old one's tables.
struct Session {
  CExchangeInfoTable exchanges;
  CInstrumentInfoTable instruments;
  CTradingCodeTable codes;
  CAccountInfoTable accounts;
  SLoginSyncContext ctx;

  explicit Session(SyncSend send) {
    ctx.Send = std::move(send);
    ctx.RequestHeader = "8000|other#QZF|u1001|pw";
    ctx.BrokerID = "8000";
    ctx.Exchanges = &exchanges;
    ctx.Instruments = &instruments;
    ctx.TradingCodes = &codes;
    ctx.Accounts = &accounts;
  }
};

simfront::LoginChainOptions Options(int instruments) {
  simfront::LoginChainOptions options;
  options.InstrumentCount = instruments;
  return options;
}

void BM_FullInstrumentLoadLoopback(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  simfront::Scenario scenario = simfront::LoginChainScenario(Options(count)).Build();
  // Front and wrappers are given the same key before either starts.
  scenario.InitialKey(kKey);
  simfront::Front front(scenario);
  CommSetHandshake(-1, "LV1", kKey);
  if (!front.Start() || CommInit(0, &IgnoreStatus) != 0 || CommStartConnect(0) != 0) {
    state.SkipWithError("front or wrappers did not start");
    return;
  }
  char reply[kCommReplySize];
  const char* login = "R|0|1|6011|8000|other#QZF|u1001|pw||1|1|1||||||||||||";
  if (CommOpen(0, "127.0.0.1", front.Port(), 0, "", 0, "", "", login, reply) != 0) {
    state.SkipWithError("login failed");
    CommCleanUp();
    return;
  }
  Session session(ChannelSend(CommTradeChannel(), 0));
  if (!QryExchanges(session.ctx).Ok()) state.SkipWithError("exchanges not loaded");
  for (auto _ : state) {
    session.instruments.Clear();
    const SLoaderResult r = LoadAllInstruments(session.ctx, session.ctx.Send);
    if (!r.Ok()) state.SkipWithError("instrument load failed");
  }
  // The table was emptied before the last pass, so Count is the yield of one load and not the sum
  // of them.
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(session.instruments.Count()));
  CommCleanUp();
}
BENCHMARK(BM_FullInstrumentLoadLoopback)->Arg(1000)->Arg(50000)->Unit(benchmark::kMillisecond);

// The same rows answered from memory: what the loaders cost without the line.
void BM_FullInstrumentLoadInMemory(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const simfront::LoginChainScenario chain(Options(count));
  std::vector<std::string> rows;
  for (const std::string& code : chain.FutureCodes()) {
    rows.push_back("A|||" + simfront::SimRow({{3, code}, {4, "F1"}, {5, "fut"}, {6, "cu"}, {7, "1"}, {8, "2027"},
                                            {9, "1"}, {14, "10"}, {15, "1"}, {16, "20260101"}, {36, code}}));
  }
  std::size_t next = 0;
  bool listing = false;
  // Plays the front's part: the 6118 request rewinds and announces the number of rows, each fetch
  // after it takes the next row, and whatever else comes, a fetch past the last row included, gets
  // an empty answer and ends the listing. With 1000 rows that is A|||Y|1000| and then 1000 rows.
  Session session([&](const char* request, char* answer, int size) {
    std::string out;
    if (std::strncmp(request, "R||0|6118|", 10) == 0) {
      out = "A|||Y|" + std::to_string(rows.size()) + "|";
      next = 0;
      listing = true;
    } else if (std::strncmp(request, "R||0|0|", 7) == 0 && listing && next < rows.size()) {
      out = rows[next++];
    } else {
      out = "A|||Y|0|";
      listing = false;
    }
    // strncpy leaves out the terminator when the text fills the space, so the last byte is set by
    // hand.
    std::strncpy(answer, out.c_str(), static_cast<std::size_t>(size) - 1);
    answer[size - 1] = '\0';
    return 0;
  });
  SQZFExchangeInfoField shfe{};
  // The number that column 4 of each row carries.
  std::strcpy(shfe.ExchangeNo, "F1");
  std::strcpy(shfe.ExchangeID, "SHFE");
  session.exchanges.AddOrUpdate(shfe);
  for (auto _ : state) {
    session.instruments.Clear();
    if (!LoadAllInstruments(session.ctx, session.ctx.Send).Ok()) state.SkipWithError("instrument load failed");
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(session.instruments.Count()));
}
BENCHMARK(BM_FullInstrumentLoadInMemory)->Arg(1000)->Arg(50000)->Unit(benchmark::kMillisecond);

}  // namespace
