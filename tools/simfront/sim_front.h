#pragma once
// The simulated broker front: listens on 127.0.0.1 (an ephemeral port by
// default) and runs one Session per accepted connection, speaking the server
// side of the library's codec and answering from a Scenario.
//
//   simfront::Scenario scenario;
//   scenario.Rows(6060, {"r1|", "r2|", "r3|"});
//   simfront::Front front(scenario);
//   front.Start();                 // front.Port() is the port
//   auto session = front.SessionAt(0);
//   session->Push("B|1|7|15002|x|");
//
// It keeps a log of every request line received, with the password field
// (and the other secret fields of login commands) masked.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/platform/net.h"
#include "runtime/platform/sync.h"
#include "runtime/platform/thread.h"
#include "runtime/platform/wake_poll.h"
#include "tools/simfront/sim_scenario.h"
#include "tools/simfront/sim_session.h"

namespace simfront {

class Front {
 public:
  explicit Front(Scenario scenario);
  ~Front();  // stops
  Front(const Front&) = delete;
  Front& operator=(const Front&) = delete;

  // Listens on 127.0.0.1:port (0: any free port). False when it cannot.
  bool Start(std::uint16_t port = 0);
  // Stops accepting and ends every session.
  void Stop();
  std::uint16_t Port() const { return port_; }

  // The index-th session in accept order, waiting up to timeoutMs for it
  // (null when it did not come).
  std::shared_ptr<Session> SessionAt(int index, int timeoutMs = 10000);
  int SessionCount() const;
  // Further connections are refused (accepted and closed at once) while set.
  void SetRefusing(bool refusing);
  // Sessions accepted from now on start silent (Session::SetSilent).
  void SetNewSessionsSilent(bool silent);
  // How many connections a session has dropped on purpose so far (an
  // answer's drop, Session::Drop).
  int DropCount() const;

  // Request lines received so far, secrets masked, in arrival order.
  std::vector<std::string> RequestLog() const;
  // The same with the session each came on and its function number.
  std::vector<Request> Requests() const;
  // Waits until predicate() holds (true), or timeoutMs passed (false). The
  // predicate is re-evaluated whenever the front or a session changes.
  bool WaitUntil(const std::function<bool()>& predicate, int timeoutMs = 10000);

  // What the front spent on each request so far (FrontStamp), in the order
  // the stamps were closed, and a fresh start.
  std::vector<FrontStamp> Stamps() const;
  void ClearStamps();
  // CPU time all session threads had used at their last stamp.
  std::uint64_t SessionCpuNs() const;

  // For sessions.
  void Record(const Request& request);
  void Stamp(FrontStamp stamp);
  void Changed();
  void NoteDrop();

 private:
  static void Entry(void* self);
  void AcceptLoop();

  const Scenario scenario_;
  NetHandle listener_ = kNetInvalidHandle;
  std::uint16_t port_ = 0;
  qz::platform::WakeSignal wake_;
  qz::platform::Thread thread_;
  bool started_ = false;

  mutable qz::platform::Mutex mutex_;  // guards the members below
  qz::platform::CondVar changed_;
  std::vector<std::shared_ptr<Session>> sessions_;
  std::vector<Request> log_;
  std::vector<FrontStamp> stamps_;
  std::uint64_t version_ = 0;
  bool stopping_ = false;
  bool refusing_ = false;
  bool newSilent_ = false;
  int drops_ = 0;
};

}  // namespace simfront
