// CFrontRegistry: the fronts and name servers a session may connect to, the
// portal that turns name servers into a front, and the connect routine's
// choice of the current front, which is the session's one copy of it. The
// data manager owns one registry per instance; the instance reaches it
// through the data manager, which keeps no address table of its own.
//
// Threads: registrations, InitPortal and ExitPortal run on the caller's
// thread, SelectFront on the connect thread; the two address tables lock
// themselves, the portal user record and the current front are guarded by
// mutex_, and the portal client serialises the library's calls.
#pragma once

#include <memory>

#include "QZTradeApiStruct.h"
#include "comm/trade_channel.h"
#include "runtime/locks.h"
#include "runtime/platform/sync.h"
#include "session/fronts/address_tables.h"
#include "session/fronts/portal_client.h"

// What one run of the connect routine came to.
enum class FrontSelect {
  kFound,              // the current front is set: state 3, OnFrontConnected
  kNothingRegistered,  // neither a front nor a name server: nothing more until the next connect message
  kRetry,              // nothing answered: try again after kConnectRetryDelayMs through queue 0
};

constexpr int kConnectRetryDelayMs = 500;
constexpr int kFrontTestTimeoutMs = 1001;
constexpr int kSwitchListTimeoutMs = 3000;
// The portal's ending waits at most this long for a request still running.
constexpr int kPortalExitWaitMs = kSwitchListTimeoutMs + 1000;

class CFrontRegistry {
 public:
  // portal: the library (or a test's stand-in); null loads kPortalLibraryFile.
  // portalGraceMs: how long past its time-out a switch-list request is
  // waited for; portalExitWaitMs: the bound of the portal's ending.
  explicit CFrontRegistry(std::shared_ptr<IPortalLibrary> portal = nullptr, int portalGraceMs = 1000,
                          int portalExitWaitMs = kPortalExitWaitMs);
  ~CFrontRegistry();
  CFrontRegistry(const CFrontRegistry&) = delete;
  CFrontRegistry& operator=(const CFrontRegistry&) = delete;

  // Adds or replaces the front or name server of an address text. False,
  // with a level-0 log line, when its host does not fit the record or no
  // memory was left; the address is then not registered.
  bool RegisterFront(const char* address);
  bool RegisterNameServer(const char* address);
  void RegisterFensUserInfo(const CVarneObluFensUserInfoField& record);

  // Starts the portal at the first Init (sessionState 0) when a name server
  // is registered: the portal's result, or 0 when nothing was done.
  int InitPortal(int sessionState);
  // Ends the portal once, waiting at most kPortalExitWaitMs.
  void ExitPortal(int sessionState);

  // The connect routine, for the instance whose trade channel is
  // channelNo: the portal's first front, else the first registered front
  // found answering on the query channel 511 - channelNo, which is started,
  // tested against each front with a plain connect and stopped again.
  FrontSelect SelectFront(int channelNo, ITradeChannel& channel);

  // A copy of the current front (all zero before one was chosen or after
  // it was cleared).
  SQZFFrontAddressField CurrentFront() const;
  void SetCurrentFront(const SQZFFrontAddressField& front);
  // Clears and wipes it (it holds the proxy password).
  void ClearCurrentFront();

  CFrontAddressTable& Fronts() { return fronts_; }
  CNsAddressTable& NameServers() { return name_servers_; }

 private:
  bool SwitchListFront();

  const int portal_exit_wait_ms_;
  CFrontAddressTable fronts_;
  CNsAddressTable name_servers_;
  std::unique_ptr<CPortalClient> portal_;
  // Signalled when the portal was started and after every switch-list
  // request; the portal's end waits for it (bounded).
  qz::platform::Event portal_event_{/*manualReset=*/false, /*initiallySet=*/false};

  mutable CMUTEX mutex_;                     // guards the fields below
  CVarneObluFensUserInfoField fens_user_{};  // all zero before registration
  SQZFFrontAddressField current_{};
  bool portal_started_ = false;
  bool portal_ended_ = false;
};
