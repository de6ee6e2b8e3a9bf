// CPortalClient: the session's hold on the portal library. It serialises
// the library's calls and bounds the one that waits on the network: a
// switch-list request that has not come back within its time-out (plus a
// grace period) is given up with kPortalTimedOut, and the connect routine
// goes on with the registered fronts. The abandoned call keeps its own
// buffers and the library loaded until it returns; until then further
// requests answer kPortalBusy at once and ending the portal is skipped, so
// no caller ever waits for ever on the closed library.
#pragma once

#include <memory>

#include "runtime/locks.h"
#include "session/fronts/portal_library.h"

constexpr int kPortalTimedOut = -9001;  // no answer within the time-out
constexpr int kPortalBusy = -9002;      // an earlier request has not come back
constexpr int kPortalEnded = -9003;     // the portal was ended

class CPortalClient {
 public:
  // graceMs: how long past a request's own time-out it is waited for.
  explicit CPortalClient(std::shared_ptr<IPortalLibrary> library, int graceMs = 1000);
  ~CPortalClient();
  CPortalClient(const CPortalClient&) = delete;
  CPortalClient& operator=(const CPortalClient&) = delete;

  int InitInstance(const SPortalProxyField& proxy, const SPortalServerListField& servers, char loginMode, int flag);
  // Returns within timeoutMs + grace. *out is only written by a request
  // that came back in time.
  int GetSwitchList(const char* user, int kind, SPortalServerListField* out, int timeoutMs, int flag);
  // The text of a code: ours are described here, the library's by it.
  void GetErrorDescribe(int code, char* text, int size);
  // Waits at most waitMs for a request still running, then ends the
  // library once. False when the request was still running: the library is
  // then left as it is, and every later call answers kPortalEnded.
  bool ExitInstance(int waitMs);

 private:
  struct Call;
  static void RunCall(void* arg);

  const std::shared_ptr<IPortalLibrary> library_;
  const int grace_ms_;

  CMUTEX mutex_;                   // guards the two below and serialises the library's calls
  std::shared_ptr<Call> pending_;  // the last request started and not yet reaped
  bool ended_ = false;
};
