// Re-login with a saved private flow: ReqUserLogin to OnRspUserLogin, the
// replay of the flow file included, and to the last replayed OnRtnOrder.
// The flow file is written beforehand in the library's own format: the
// first record is a real login answer of the simulated front, the others
// copies of a real order push, each with an order reference and a flow
// sequence of its own.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "QZTradeApi.h"
#include "bench/bench_orders.h"
#include "bench/spin_budget.h"
#include "runtime/index_file_queue.h"
#include "session/queues/msg_field.h"
#include "tools/simfront/login_chain_scenario.h"
#include "tools/simfront/order_book.h"
#include "tools/simfront/sim_front.h"

namespace {

using namespace QuazmereAPI;

// Prepares a private flow on disk and times how a login plays it back. A short sample session
// against the simulated front yields one login record and one order push; these are multiplied
// into a new folder, on which a second instance logs in pass after pass, with a logout in between.
// Spi counts the library's callbacks, and WaitFor turns the counts into waits for the benchmark
// thread. The sample must come before the replaying instance, since its file number gives the next
// one.
constexpr auto kWait = std::chrono::seconds(120);
constexpr const char* kUser = "10001";

// Counts callbacks without a lock; a waiter is woken only when the count it
// waits for is reached, not on every callback (a replay makes 100,000).
class Spi : public CVarneObluTraderSpi {
 public:
  void OnFrontConnected() override { Bump(&connected); }
  void OnRspUserLogin(const CVarneObluRspUserLoginField*, CVarneObluRspInfoField*, int, bool) override {
    Bump(&logins);
  }
  void OnRspUserLogout(const CVarneObluUserLogoutField*, CVarneObluRspInfoField*, int, bool) override {
    Bump(&logouts);
  }
  void OnRtnOrder(const CVarneObluOrderField*) override { Bump(&orders); }

  // Publishes what it waits for and only then tests the counter, while Bump raises the counter and
  // only then reads what is awaited. So either Bump sees the waiter or the waiter sees the new
  // count, and no wake-up is lost. There is one slot for the awaited counter, so one thread may
  // wait at a time. False means kWait ran out.
  bool WaitFor(std::atomic<long>* counter, long value) {
    std::unique_lock<std::mutex> hold(mutex);
    awaited.store(counter);
    wanted.store(value);
    const bool reached = changed.wait_for(hold, kWait, [&] { return counter->load() >= value; });
    awaited.store(nullptr);
    return reached;
  }
  long Get(const std::atomic<long>* counter) const { return counter->load(); }

  std::atomic<long> connected{0}, logins{0}, logouts{0}, orders{0};

 private:
  void Bump(std::atomic<long>* counter) {
    const long now = counter->fetch_add(1) + 1;
    if (awaited.load() != counter || now < wanted.load()) return;
    // The waiter holds the mutex from its test until it sleeps, so taking it here keeps the
    // notification from falling in between.
    std::lock_guard<std::mutex> hold(mutex);
    changed.notify_all();
  }

  std::mutex mutex;
  std::condition_variable changed;
  std::atomic<std::atomic<long>*> awaited{nullptr};
  std::atomic<long> wanted{0};
};

using benchorders::Copy;

std::string MakeDir() {
  char pattern[] = "/tmp/qzbenchflowXXXXXX";
  if (mkdtemp(pattern) == nullptr) std::abort();
  return pattern;
}

class Instance {
 public:
  Instance(std::uint16_t port, std::string dir) : dir_(std::move(dir)) {
    api_ = CVarneObluTraderApi::CreateObluTraderApi((dir_ + "/").c_str());
    api_->RegisterSpi(&spi);
    api_->SubscribePrivateTopic(0);
    api_->RegisterFront(("tcp://127.0.0.1:" + std::to_string(port)).c_str());
  }
  ~Instance() { Release(); }
  // May be called more than once: the pointer is cleared, so the destructor does nothing after an
  // explicit call. spi outlives the api, as members are destroyed after the destructor's body.
  void Release() {
    if (api_ != nullptr) api_->Release();
    api_ = nullptr;
  }
  bool Start() { return api_->Init() == 1 && spi.WaitFor(&spi.connected, 1); }
  bool Login() {
    CVarneObluReqUserLoginField login;
    std::memset(&login, 0, sizeof login);
    Copy(login.BrokerID, "8888");
    Copy(login.UserID, kUser);
    Copy(login.Password, "secret");
    // Read before the request goes out, so an answer that comes before the wait begins still
    // counts. The result says that an answer came, not what it said.
    const long before = spi.Get(&spi.logins);
    return api_->ReqUserLogin(&login, 1) == 0 && spi.WaitFor(&spi.logins, before + 1);
  }
  bool Logout() {
    CVarneObluUserLogoutField logout;
    std::memset(&logout, 0, sizeof logout);
    Copy(logout.BrokerID, "8888");
    Copy(logout.UserID, kUser);
    const long before = spi.Get(&spi.logouts);
    return api_->ReqUserLogout(&logout, 2) == 0 && spi.WaitFor(&spi.logouts, before + 1);
  }
  bool RestingBuy(const std::string& instrument) {
    CVarneObluInputOrderField o =
        benchorders::LimitBuy(kUser, instrument, simfront::LoginChainScenario::Exchanges().front().Id);
    const long before = spi.Get(&spi.orders);
    return api_->ReqOrderInsert(&o, 3) == 0 && spi.WaitFor(&spi.orders, before + 1);
  }
  const std::string& dir() const { return dir_; }

  Spi spi;

 private:
  std::string dir_;
  CVarneObluTraderApi* api_ = nullptr;
};

struct FlowSet {
  std::string prefix;
  int id = 0;
};

// The one private flow file set of a folder.
FlowSet FindFlow(const std::string& dir) {
  for (const auto& entry : std::filesystem::directory_iterator(dir + "/QZFlow")) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(std::string(kUser) + "_qz", 0) == 0 && entry.path().extension() == ".idx") {
      // Cuts the name at its last two underscores: 10001_qz01_7_a.idx gives the stem 10001_qz01_7,
      // then the prefix 10001_qz01_ with its underscore and the id 7.
      const std::string stem = name.substr(0, name.rfind('_'));
      const std::size_t cut = stem.rfind('_') + 1;
      return FlowSet{stem.substr(0, cut), std::atoi(stem.substr(cut).c_str())};
    }
  }
  std::abort();
}

// Each bar closes a field, so a|| gives a and an empty field, and text after the last bar is
// dropped. Join puts a bar after each field and so restores a text that ends in one.
std::vector<std::string> Split(const char* text) {
  std::vector<std::string> out;
  std::string field;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p == '|') {
      out.push_back(field);
      field.clear();
    } else {
      field.push_back(*p);
    }
  }
  return out;
}

std::string Join(const std::vector<std::string>& fields) {
  std::string out;
  for (const std::string& f : fields) out += f + "|";
  return out;
}

void BM_ReloginReplay(benchmark::State& state) {
  const long records = state.range(0);
  simfront::LoginChainOptions options;
  options.SequencedPush = true;
  options.InstrumentCount = 10;
  simfront::LoginChainScenario chain(options);
  simfront::OrderBookRules rules;
  rules.Instruments.insert(chain.FutureCodes().front());
  simfront::OrderBook book(rules);
  simfront::Scenario scenario = chain.Build();
  scenario.On(6061, [](const simfront::Request& r) {
    return simfront::Answer::Raw("A|" + r.Field(1) + "|" + r.Field(2) + "|Y|0|");
  });
  book.Install(scenario);
  simfront::Front front(scenario);
  book.Attach(front);
  if (!front.Start()) {
    state.SkipWithError("no front");
    return;
  }

  // A real login answer and order push, from a session of their own.
  SQZFMsgField login{}, push{};
  int nextId = 0;
  {
    Instance sample(front.Port(), MakeDir());
    if (!sample.Start() || !sample.Login() || !sample.RestingBuy(chain.FutureCodes().front()) || !sample.Logout()) {
      state.SkipWithError("sample session failed");
      return;
    }
    // Ends the library's use of the folder before the file is read and the folder removed.
    sample.Release();
    const FlowSet set = FindFlow(sample.dir());
    nextId = set.id + 1;  // the next instance's number names its file
    CIndexFileQueue file;
    file.SetFlowDir(sample.dir().c_str());
    file.Open(CIndexFileQueue::kRead, set.id, set.prefix.c_str(), 10, false);
    std::uint64_t seq = 0, key = 0;
    std::uint32_t length = 0;
    file.Read(0, &seq, &key, &login, sizeof login, &length);
    file.Read(1, &seq, &key, &push, sizeof push, &length);
    file.Close();
    std::filesystem::remove_all(sample.dir());
    // Confirms that record 0 is the login answer and record 1 the order push. Both structs start
    // zeroed, so one that its read left untouched fails here too.
    if (login.FunctionNo != 6011 || push.FunctionNo != 16002) {
      state.SkipWithError("unexpected sample flow");
      return;
    }
  }

  const std::string dir = MakeDir();
  {
    CIndexFileQueue file;
    file.SetFlowDir(dir.c_str());
    // Has to be the name the replaying instance will look for; an instance created between the
    // sample and that one would shift the number.
    const FlowSet set{std::string(kUser) + "_qz01_", nextId};
    file.Open(CIndexFileQueue::kAppend, set.id, set.prefix.c_str(), 300, true);
    file.AppendWithSequence(0, 0, &login, sizeof login);
    std::vector<std::string> fields = Split(push.Text);
    const std::vector<std::string> keyParts = [&] {
      std::vector<std::string> parts;
      std::string part;
      // The added # closes the last part as well: a#b#c gives three parts.
      for (char c : fields.at(49) + "#") {
        if (c == '#') {
          parts.push_back(part);
          part.clear();
        } else {
          part.push_back(c);
        }
      }
      return parts;
    }();
    for (long i = 1; i <= records; ++i) {
      const std::string n = std::to_string(i);
      // For i = 7 the four fields become 0,7/7,0 and L7 and S7 and the old key with 7 as its third
      // part. Record i thus has position, sequence and key i, after the login at 0.
      fields[2] = "0," + n + "/" + n + ",0";
      fields[8] = "L" + n;
      fields[26] = "S" + n;
      fields[49] = keyParts.at(0) + "#" + keyParts.at(1) + "#" + n;
      SQZFMsgField record = push;
      std::snprintf(record.Text, sizeof record.Text, "%s", Join(fields).c_str());
      file.AppendWithSequence(static_cast<std::uint64_t>(i), static_cast<std::uint64_t>(i), &record,
                              sizeof record);
    }
    file.Close();
  }

  Instance replaying(front.Port(), dir);
  if (!replaying.Start()) {
    state.SkipWithError("no connection");
    return;
  }
  double toLastMs = 0;
  long runs = 0;
  for (auto _ : state) {
    // Taken before the login, because replayed orders may arrive ahead of its answer.
    const long before = replaying.spi.Get(&replaying.spi.orders);
    const auto start = std::chrono::steady_clock::now();
    if (!replaying.Login()) {
      state.SkipWithError("login failed");
      break;
    }
    const auto answered = std::chrono::steady_clock::now();
    if (!replaying.spi.WaitFor(&replaying.spi.orders, before + records)) {
      state.SkipWithError("replay incomplete");
      break;
    }
    const auto replayed = std::chrono::steady_clock::now();
    // The reported time ends at the login's answer; the time to the last order goes into a counter
    // of its own. With 0 records the wait above is met at once.
    state.SetIterationTime(std::chrono::duration<double>(answered - start).count());
    toLastMs += std::chrono::duration<double, std::milli>(replayed - start).count();
    ++runs;
    state.PauseTiming();
    replaying.Logout();
    state.ResumeTiming();
  }
  state.counters["records"] = static_cast<double>(records);
  if (runs > 0) state.counters["to_last_OnRtnOrder_ms"] = toLastMs / static_cast<double>(runs);
  replaying.Release();
  std::filesystem::remove_all(dir);
}

// The run with 0 records is the login alone, to set against the one that replays 100,000.
BENCHMARK(BM_ReloginReplay)->Arg(0)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
