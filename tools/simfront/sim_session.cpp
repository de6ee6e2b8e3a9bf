/*
 * Runs each connection on one thread, whose loop in Run polls the socket together with a wake
 * signal. Other threads never touch the socket: they queue controls under mutex_, and the loop
 * carries them out before it reads. Received bytes are cut into packages and handed to OnHandshake
 * or OnRequest, whose replies are packed into out_ and leave at the next Flush. The handshake
 * reply has to be packed before the session keys take over. Around each request a stamp measures
 * the time from the read to the last send, and it stays open while controls are waiting.
 */
#include "tools/simfront/sim_session.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "comm/line_fields.h"
#include "comm/package.h"
#include "runtime/platform/clock.h"
#include "tools/simfront/sim_front.h"

namespace simfront {

namespace {
// The same numbers Scenario::LoginAnswer installs; a login command missing here would be answered
// without LoggedIn() turning true.
bool IsLoginFunction(int function) { return function == 6011 || function == 5501 || function == 61; }
// Packed pushes held back at most this many bytes while controls drain.
constexpr std::size_t kPushFlushBytes = 16 * 1024;
}  // namespace

// The thread starts last because Run uses the keys at once. Scenario and front are held by
// reference and must outlive the session.
Session::Session(int number, NetHandle handle, const Scenario& scenario, Front& front, bool silent)
    : number_(number), scenario_(scenario), front_(front), handle_(handle), silent_(silent) {
  keys_.SetInitialKey(scenario.Key(), kInitialKeySize);
  keys_.Reset();
  thread_.Start(&Session::Entry, this, "simsession");
}

// stop_ is set before the wake, so the woken loop sees it, and the join keeps the members alive
// until Run has returned.
Session::~Session() {
  stop_.store(true);
  wake_.Raise();
  thread_.Join();
}

void Session::Entry(void* self) { static_cast<Session*>(self)->Run(); }

SHandshakeRequestInfo Session::Hello() const {
  mutex_.Lock();
  SHandshakeRequestInfo copy = hello_;
  mutex_.Unlock();
  return copy;
}

// Actions run on the session's thread, so they may use handle_, silent_ and the keys without a
// lock. They run later, so they must capture their arguments by value.
void Session::Control(std::function<void()> action, std::string push) {
  mutex_.Lock();
  // The session drains every control once woken: only the first of a run
  // needs to wake it.
  const bool first = controls_.empty();
  controls_.push_back(SControl{std::move(action), std::move(push)});
  mutex_.Unlock();
  if (first) wake_.Raise();
}

void Session::Push(const std::string& line) {
  // A push made by a handler on the session's own thread goes out right
  // behind the answer it is handling, in the same send.
  if (runningThread_.load() == qz::platform::CurrentThreadId()) {
    ownPushes_.push_back(line);
    return;
  }
  Control(nullptr, line);
}

void Session::SendData(const std::string& bytes, std::uint32_t sequence) {
  Control([this, bytes, sequence] {
    SendPackage(kPackageServerData, bytes.data(), static_cast<int>(bytes.size()), sequence);
  });
}

// The drop is noted before the socket closes, so that a client seeing the close finds it counted.
// Pushes queued earlier still leave, since Close flushes.
void Session::Drop() {
  Control([this] {
    if (handle_ != kNetInvalidHandle) front_.NoteDrop();
    Close();
  });
}

void Session::SetSilent(bool silent) {
  Control([this, silent] { silent_ = silent; });
}

void Session::SendMalformed() {
  Control([this] {
    std::uint8_t bad[kPackageHeadSize] = {0x83, 0x09, 0, 1, 0, 0, 5, 0, 5, 0, 1, 0, 0, 0, 0xDE, 0xAD};
    Queue(bad, sizeof bad);
  });
}

// May be called repeatedly. If its Flush fails, that Flush has already closed the handle, and the
// check below prevents a second close.
void Session::Close() {
  Flush();  // what was made before the close still leaves
  if (handle_ != kNetInvalidHandle) {
    netClose(handle_);
    handle_ = kNetInvalidHandle;
  }
}

void Session::Queue(const void* bytes, std::size_t length) {
  out_.append(static_cast<const char*>(bytes), length);
}

// Sends all of out_ and tells whether the connection is still open. A partial send moves on: of
// 5000 bytes with 3000 taken, p advances by 3000 and 2000 remain. A full socket buffer is waited
// on for up to 100 ms per try.
bool Session::Flush() {
  if (out_.empty()) return handle_ != kNetInvalidHandle;
  const char* p = out_.data();
  std::size_t length = out_.size();
  while (length > 0 && handle_ != kNetInvalidHandle) {
    NetError err;
    const long n = netSend(handle_, p, length, &err);
    if (n <= 0) {
      if (err.status == NetStatus::kWouldBlock) {
        netPoll(handle_, kNetWritable, 100, &err);
        continue;
      }
      // Emptied before Close, which calls Flush again; with bytes left in out_ the two would call
      // each other without end.
      out_.clear();
      Close();
      return false;
    }
    p += n;
    length -= static_cast<std::size_t>(n);
  }
  out_.clear();
  if (stampOpen_) lastSendNs_ = qz::platform::MonotonicNs();
  return handle_ != kNetInvalidHandle;
}

// True means the package is queued on an open connection, not that it was sent. If packing fails,
// nothing is queued. The head uses cipher_ and compressed_, which stay 0 until the client's
// handshake sets them.
bool Session::SendPackage(std::uint8_t type, const char* data, int length, std::uint32_t sequence) {
  SPackageHeadField head = MakePackageHead(type, cipher_, compressed_, sequence);
  if (type == kPackageHeartbeat) head.BodyMarker = 0;
  std::uint8_t out[kMaxPackageLength];
  int outLength = 0;
  if (!keys_.Pack(data, length, &head, out, sizeof out, &outLength)) return false;
  Queue(out, static_cast<std::size_t>(outLength));
  if (stampOpen_) stamp_.OutBytes.push_back(outLength);
  return handle_ != kNetInvalidHandle;
}

// Runs after the answer is queued, so pushes follow it. A delayed answer is not queued yet, so its
// pushes go out first.
void Session::SendOwnPushes() {
  for (const std::string& line : ownPushes_) {
    SendPackage(kPackageServerData, line.data(), static_cast<int>(line.size()), 0);
  }
  ownPushes_.clear();
}

// One read can bring several requests, so a stamp still open is closed first. Those requests all
// start from the same readNs_.
void Session::OpenStamp(int function, int inBytes) {
  if (stampOpen_) CloseStamp();
  stampOpen_ = true;
  stamp_ = FrontStamp();
  stamp_.Session = number_;
  stamp_.Function = function;
  stamp_.InBytes = inBytes;
  stampStartNs_ = readNs_;
  lastSendNs_ = 0;
}

// Called at the top of the loop, after the last round's flush. Waiting controls keep the stamp
// open, so their packages count towards the request.
void Session::CloseStampWhenDone() {
  if (!stampOpen_) return;
  mutex_.Lock();
  const bool due = !controls_.empty();
  mutex_.Unlock();
  if (!due) CloseStamp();
}

void Session::CloseStamp() {
  stampOpen_ = false;
  // With nothing sent, the time runs to now. A read at 1000 ns and a last send at 1800 ns give
  // 800; the comparison below keeps the unsigned difference from wrapping.
  const std::uint64_t end = lastSendNs_ != 0 ? lastSendNs_ : qz::platform::MonotonicNs();
  stamp_.Ns = end > stampStartNs_ ? end - stampStartNs_ : 0;
  cpuNs_.store(qz::platform::ThreadCpuNs());
  front_.Stamp(std::move(stamp_));
}

void Session::Answer(const std::string& line, std::uint32_t sequence, int delayMs) {
  if (delayMs > 0) {
    delayed_.push_back(Delayed{qz::platform::MonotonicMs() + static_cast<std::uint64_t>(delayMs), line, sequence});
    return;
  }
  SendPackage(kPackageServerData, line.data(), static_cast<int>(line.size()), sequence);
}

void Session::OnHandshake(const char* data, int length, std::uint32_t sequence) {
  SHandshakeRequestInfo hello;
  if (!ParseHandshakeRequest(reinterpret_cast<const std::uint8_t*>(data), length, &hello)) {
    Close();
    return;
  }
  // Stored even when silent, so that a test can see a hello that gets no reply.
  mutex_.Lock();
  hello_ = hello;
  mutex_.Unlock();
  helloReceived_.store(true);
  front_.Changed();
  if (silent_) return;
  cipher_ = hello.CipherKind;
  compressed_ = hello.Compressed;
  SHandshakeReplyInfo reply;
  reply.ServerByte = 1;
  reply.ServerCode = 'S';
  std::memcpy(reply.ServerText1, "0001", 4);
  std::memcpy(reply.ServerText2, "0002", 4);
  // The key is made of ASCII digits starting at the session number: session 8 gets 8, 9, 0, 1 and
  // so on.
  for (int i = 0; i < kHandshakeSessionKeyLength; ++i) {
    reply.SessionKey[i] = static_cast<std::uint8_t>('0' + (number_ + i) % 10);
  }
  std::uint8_t out[128];
  const int n = BuildHandshakeReply(reply, out, sizeof out);
  // Packed and flushed while the initial key is still in force; ApplyHandshakeReply must come
  // after, or the client could not read the reply.
  if (n < 0 || !SendPackage(kPackageHandshakeReply, reinterpret_cast<const char*>(out), n, sequence) || !Flush()) {
    Close();
    return;
  }
  ApplyHandshakeReply(cipher_, reply, &keys_);
  handshaken_.store(true);
  front_.Changed();
}

void Session::OnRequest(const char* data, int length, std::uint32_t sequence) {
  Request request;
  request.Session = number_;
  request.Line.assign(data, static_cast<std::size_t>(length));
  request.Sequence = sequence;
  // atoi gives 0 for a missing or non-numeric field, so such a request is treated as a fetch
  // below.
  request.Function = std::atoi(request.Field(3).c_str());
  front_.Record(request);
  if (silent_) return;
  const std::string echo = "A|" + request.Field(1) + "|" + request.Field(2) + "|";
  // Fetches are served here and never reach the scenario. After a header "A|1|7|Y|3|", three
  // fetches take one row each, and a fourth gets the "no more records" error. The echoed fields
  // are those of the fetch itself.
  if (request.Function == 0) {
    if (records_.empty()) {
      Answer(echo + "N|-1|no more records|", sequence, 0);
    } else {
      const std::string record = std::move(records_.front());
      records_.pop_front();
      Answer(echo + record, sequence, 0);
    }
    return;
  }
  simfront::Answer answer = scenario_.Respond(request);
  // Earlier packages still leave through Close, but pushes made by this handler do not.
  if (answer.Drop == DropWhen::kBeforeAnswer) {
    front_.NoteDrop();
    Close();
    return;
  }
  // Set before the answer leaves, so that a client that saw the answer sees it.
  if (IsLoginFunction(request.Function) && answer.What != simfront::Answer::Kind::kNone) {
    loggedIn_.store(true);
    front_.Changed();
  }
  const std::uint32_t answerSequence = answer.Sequence != 0 ? answer.Sequence : sequence;
  switch (answer.What) {
    case simfront::Answer::Kind::kNone:
      break;
    case simfront::Answer::Kind::kRaw:
      Answer(answer.Line, answerSequence, answer.DelayMs);
      break;
    case simfront::Answer::Kind::kRecords:
      // Replaces any rows left unfetched from an earlier query.
      records_.assign(answer.Rows.begin(), answer.Rows.end());
      Answer(echo + "Y|" + std::to_string(records_.size()) + "|" + answer.Line, answerSequence, answer.DelayMs);
      break;
    case simfront::Answer::Kind::kError:
      Answer(echo + "N|" + std::to_string(answer.Code) + "|" + answer.Text + "|", answerSequence, answer.DelayMs);
      break;
  }
  SendOwnPushes();
  if (answer.Drop == DropWhen::kAfterAnswer) {  // a delayed answer never leaves
    front_.NoteDrop();
    // The answer is only queued so far; the flush inside Close sends it.
    Close();
  }
}

void Session::OnPackage(const SReceivedPackage& package, const char* data) {
  switch (package.Kind) {
    case EReceivedKind::kHeartbeat:
      heartbeats_.fetch_add(1);
      front_.Changed();
      if (!silent_) Queue(package.Answer, kPackageHeadSize);
      return;
    case EReceivedKind::kDropped:
      heartbeatAnswers_.fetch_add(1);
      front_.Changed();
      return;
    case EReceivedKind::kData:
      if (package.Head.Type == kPackageHandshake) {
        OnHandshake(data, package.DataLength, package.Head.Sequence);
      } else {
        OpenStamp(std::atoi(LineField(data, 3).c_str()),
                  kPackageHeadSize + GetPaddedLength(package.Head.CipherKind, package.Head.BodyLength));
        OnRequest(data, package.DataLength, package.Head.Sequence);
      }
      return;
  }
}

// False ends the session: the peer closed, the read failed, a package was bad or a handler closed
// the connection. One read may complete several packages or none, so the loop runs until no whole
// package is left.
bool Session::ReadSome() {
  int room = 0;
  std::uint8_t* space = assembly_.WriteSpace(&room);
  NetError err;
  const long n = netRecv(handle_, space, static_cast<std::size_t>(room), &err);
  if (n < 0 && err.status == NetStatus::kWouldBlock) return true;
  if (n <= 0) return false;
  readNs_ = qz::platform::MonotonicNs();
  assembly_.CommitWritten(static_cast<int>(n));
  // Reused for each package, so whatever must outlast OnPackage has to be copied, as OnRequest
  // does.
  static thread_local char data[kMaxPlainLength + 8];
  for (;;) {
    SReceivedPackage package;
    const int rc = ReceiveNextPackage(assembly_, EPackageRole::kServer, keys_.ReceiveState(), data, sizeof data, &package);
    if (rc == 0) return true;
    if (rc < 0) return false;
    OnPackage(package, data);
    if (handle_ == kNetInvalidHandle) return false;
  }
}

void Session::Run() {
  // Stored before any handler can run, since Push compares against it.
  runningThread_.store(qz::platform::CurrentThreadId());
  const int heartbeatMs = scenario_.ServerHeartbeatMs();
  if (heartbeatMs > 0) nextHeartbeatMs_ = qz::platform::MonotonicMs() + static_cast<std::uint64_t>(heartbeatMs);
  while (!stop_.load() && handle_ != kNetInvalidHandle) {
    CloseStampWhenDone();
    std::uint64_t now = qz::platform::MonotonicMs();
    std::uint64_t wait = 50;
    // Sleeps at most 50 ms, less when an answer is due sooner: one due in 20 ms gives 20, an
    // overdue one 0.
    for (const Delayed& d : delayed_) wait = std::min(wait, d.dueMs > now ? d.dueMs - now : 0);
    if (heartbeatMs > 0) wait = std::min(wait, nextHeartbeatMs_ > now ? nextHeartbeatMs_ - now : 0);
    const int events = qz::platform::PollWithWake(handle_, wake_, static_cast<int>(wait), nullptr);
    if (events & qz::platform::kPollWake) {
      // Drained before the queue is emptied. A control added after the last look finds the queue
      // empty and raises a fresh wake, so none is missed.
      wake_.Drain();
      for (;;) {
        mutex_.Lock();
        if (controls_.empty()) {
          mutex_.Unlock();
          break;
        }
        SControl control = std::move(controls_.front());
        controls_.pop_front();
        // Released before the control runs, so other threads can go on queueing.
        mutex_.Unlock();
        if (control.action) {
          control.action();
        } else {
          SendPackage(kPackageServerData, control.push.data(), static_cast<int>(control.push.size()), 0);
        }
        if (handle_ == kNetInvalidHandle) break;
        // A long run of pushes leaves in pieces while more are being made,
        // as a broker's stream does, rather than all at once at its end.
        if (out_.size() >= kPushFlushBytes && !Flush()) break;
      }
    }
    if (handle_ == kNetInvalidHandle) break;
    if ((events & (qz::platform::kPollSocketReadable | qz::platform::kPollSocketClosed)) && !ReadSome()) break;
    // Answers and pushes made while reading leave together.
    if (!Flush()) break;
    now = qz::platform::MonotonicMs();
    for (std::size_t i = 0; i < delayed_.size();) {
      if (delayed_[i].dueMs <= now) {
        const Delayed d = delayed_[i];
        // After an erase the next entry sits at i, so i stays put. A silent session discards its
        // due answers.
        delayed_.erase(delayed_.begin() + static_cast<std::ptrdiff_t>(i));
        if (!silent_) SendPackage(kPackageServerData, d.line.data(), static_cast<int>(d.line.size()), d.sequence);
      } else {
        ++i;
      }
    }
    // Waits for the handshake. The next beat counts from now, so missed beats are not made up.
    if (heartbeatMs > 0 && now >= nextHeartbeatMs_ && handshaken_.load()) {
      nextHeartbeatMs_ = now + static_cast<std::uint64_t>(heartbeatMs);
      if (!silent_) SendPackage(kPackageHeartbeat, nullptr, 0, heartbeatSequence_++);
    }
    if (!Flush()) break;
  }
  if (stampOpen_) CloseStamp();
  Close();
  // Set after Close, so Ended() implies the socket is closed.
  ended_.store(true);
  front_.Changed();
}

}  // namespace simfront
