/*
 * Keeps the registered fronts and name servers and picks the one the session connects to.
 * Registration parses an address into a table; InitPortal hands the name servers to the portal,
 * and SelectFront asks the portal first and tests the registered fronts only when that brings
 * nothing. The choice lands in current_, which is read and written under mutex_. That lock is
 * released before portal calls and front tests, so readers of the current front do not wait for
 * the network. ExitPortal takes effect only after InitPortal has started the portal.
 */
#include "session/fronts/front_registry.h"

#include <cstring>
#include <vector>

#include "runtime/api_log.h"
#include "runtime/platform/memory.h"
#include "runtime/text_utils.h"
#include "session/fronts/front_address_parse.h"
#include "session/fronts/front_endpoint.h"

namespace {

// The query channel that belongs to trade channel n.
int QueryChannel(int channelNo) { return 511 - channelNo; }

// Copies the records inside the table's own locked walk, so the slow network work that follows
// runs on the copy and does not hold up registrations.
template <typename Table, typename Record>
std::vector<Record> Snapshot(Table& table) {
  std::vector<Record> copy;
  try {
    table.ForEachLocked([&copy](const Record& r) { copy.push_back(r); });
  } catch (const std::bad_alloc&) {
    // Whatever was copied is tried; the rest waits for the next attempt.
  }
  return copy;
}

}  // namespace

CFrontRegistry::CFrontRegistry(std::shared_ptr<IPortalLibrary> portal, int portalGraceMs, int portalExitWaitMs)
    : portal_exit_wait_ms_(portalExitWaitMs) {
  if (!portal) {
    std::string why;
    portal = LoadPortalLibrary(kPortalLibraryFile.c_str(), &why);
    // A failed load still yields a usable object whose calls report kPortalNotAvailable, so the
    // registry goes on with its registered fronts.
    if (!why.empty()) ApiLog().Write(1, "portal library %s not loaded:%s", kPortalLibraryFile.c_str(), why.c_str());
  }
  portal_ = std::make_unique<CPortalClient>(std::move(portal), portalGraceMs);
}

// The portal is not ended here; that takes a call to ExitPortal beforehand.
CFrontRegistry::~CFrontRegistry() { ClearCurrentFront(); }

bool CFrontRegistry::RegisterFront(const char* address) {
  SQZFFrontAddressField record;
  if (ParseFrontAddress(address, &record) == AddressParse::kHostTooLong) {
    ApiLog().Write(0, "RegisterFront error:front host longer than %d characters",
                   static_cast<int>(sizeof record.Host) - 1);
    return false;
  }
  if (!fronts_.AddOrUpdate(record)) {
    ApiLog().Write(0, "Bad_alloc warning:%s", "SpxServer");
    return false;
  }
  return true;
}

bool CFrontRegistry::RegisterNameServer(const char* address) {
  SQZFNsAddressField record;
  if (ParseNsAddress(address, &record) == AddressParse::kHostTooLong) {
    ApiLog().Write(0, "RegisterNameServer error:name server host longer than %d characters",
                   static_cast<int>(sizeof record.Servers[0].Host) - 1);
    return false;
  }
  if (!name_servers_.AddOrUpdate(record)) {
    ApiLog().Write(0, "Bad_alloc warning:%s", "PortalServer");
    return false;
  }
  return true;
}

void CFrontRegistry::RegisterFensUserInfo(const CVarneObluFensUserInfoField& record) {
  CPMUTEX hold(mutex_);
  std::memcpy(&fens_user_, &record, sizeof fens_user_);
}

int CFrontRegistry::InitPortal(int sessionState) {
  if (sessionState != 0) return 0;
  const std::vector<SQZFNsAddressField> servers = Snapshot<CNsAddressTable, SQZFNsAddressField>(name_servers_);
  if (servers.empty()) return 0;
  SPortalProxyField proxy;
  // Only the first name server's proxy settings reach the portal; the other servers contribute
  // just their host and port. The copy relies on the record beginning with the proxy block's
  // layout.
  std::memcpy(&proxy, &servers[0], sizeof proxy);
  SPortalServerListField list;
  std::memset(&list, 0, sizeof list);
  // The list has 16 entries: with 20 name servers registered, the first 16 of the snapshot are
  // passed on.
  const std::size_t count = servers.size() < 16 ? servers.size() : 16;
  list.ServerCount = static_cast<int>(count);
  for (std::size_t i = 0; i < count; ++i) list.Servers[i] = servers[i].Servers[0];
  char loginMode;
  {
    CPMUTEX hold(mutex_);
    loginMode = fens_user_.LoginMode;
    // Set before the library is called, so an ExitPortal that arrives during the start waits for
    // the event instead of returning as if nothing had been started.
    portal_started_ = true;
  }
  const int rc = portal_->InitInstance(proxy, list, loginMode, 1);
  // Signalled after a failed start too, because ExitPortal waits for it whatever rc was.
  portal_event_.Set();
  WriteLogText(rc == 0 ? "PAPI_InitInstance sucess" : "PAPI_InitInstance fail");
  return rc;
}

void CFrontRegistry::ExitPortal(int sessionState) {
  if (sessionState <= 0 || name_servers_.Count() == 0) return;
  {
    CPMUTEX hold(mutex_);
    // Never started means nothing to end (and nothing would signal the event).
    if (!portal_started_ || portal_ended_) return;
    // Set under the same lock as the test above, so of two concurrent callers only one goes on to
    // end the portal.
    portal_ended_ = true;
  }
  // Once InitPortal has finished, the event is already set and this returns at once; it holds the
  // caller back only while the start is still running.
  portal_event_.Wait(portal_exit_wait_ms_);
  if (!portal_->ExitInstance(portal_exit_wait_ms_)) {
    ApiLog().Write(0, "PAPI_ExitInstance skipped:a switch-list request is still running");
  }
}

bool CFrontRegistry::SwitchListFront() {
  // One byte longer than UserID, so a user id that fills its field without a terminator still
  // ends. It is copied out because the request below can last 3000 ms plus the grace period, too
  // long to hold mutex_.
  char user[sizeof fens_user_.UserID + 1];
  {
    CPMUTEX hold(mutex_);
    std::memcpy(user, fens_user_.UserID, sizeof fens_user_.UserID);
  }
  user[sizeof user - 1] = '\0';
  SPortalServerListField list;
  std::memset(&list, 0, sizeof list);
  const int rc = portal_->GetSwitchList(user, 8, &list, kSwitchListTimeoutMs, 1);
  portal_event_.Set();
  if (rc == 0 && list.ServerCount >= 1) {
    const SPortalServerField& first = list.Servers[0];
    // A host that does not fit the front record could never be reached.
    if (strnlen(first.Host, sizeof first.Host) < sizeof current_.Host) {
      WriteLogText("PAPI_GetSwitchList sucess");
      CPMUTEX hold(mutex_);
      // Wiping the whole record first removes the proxy host, user and password of an earlier
      // registered front, since the portal's front is used without a proxy.
      std::memset(&current_, 0, sizeof current_);
      SafeStrCopy(current_.Host, first.Host, sizeof current_.Host - 1);
      current_.Port = first.Port;
      current_.ProxyType = 0;
      return true;
    }
    ApiLog().Write(0, "PAPI_GetSwitchList ErrorDescribe:%s", "front host too long");
    return false;
  }
  char text[256];
  text[0] = '\0';
  portal_->GetErrorDescribe(rc, text, 255);
  text[255] = '\0';
  ApiLog().Write(0, "PAPI_GetSwitchList ErrorDescribe:%s", text);
  return false;
}

FrontSelect CFrontRegistry::SelectFront(int channelNo, ITradeChannel& channel) {
  bool found = false;
  const bool anyNameServer = name_servers_.Count() > 0;
  if (anyNameServer) found = SwitchListFront();
  const std::vector<SQZFFrontAddressField> fronts = Snapshot<CFrontAddressTable, SQZFFrontAddressField>(fronts_);
  if (!found && !fronts.empty()) {
    // Trade channel 3, for example, tests its fronts on query channel 508.
    const int q = QueryChannel(channelNo);
    // When the channel does not start, no front is tested and there is nothing to stop; the result
    // is then kRetry.
    if (channel.StartConnect(q) == 0) {
      for (const SQZFFrontAddressField& front : fronts) {
        // Fronts are tried one after another, each with a time-out of 1001 ms, so three silent
        // ones can take about three seconds. The first that answers wins, and the break still
        // passes through StopConnect.
        if (channel.TestServer(q, EndpointOf(front), kFrontTestTimeoutMs) == 0) {
          CPMUTEX hold(mutex_);
          current_ = front;
          found = true;
          break;
        }
      }
      channel.StopConnect(q);
    }
  }
  if (found) return FrontSelect::kFound;
  // A name server without a usable answer counts as registered, so even with no fronts at all the
  // result is kRetry.
  if (!anyNameServer && fronts.empty()) return FrontSelect::kNothingRegistered;
  return FrontSelect::kRetry;
}

SQZFFrontAddressField CFrontRegistry::CurrentFront() const {
  CPMUTEX hold(mutex_);
  return current_;
}

void CFrontRegistry::SetCurrentFront(const SQZFFrontAddressField& front) {
  CPMUTEX hold(mutex_);
  current_ = front;
}

void CFrontRegistry::ClearCurrentFront() {
  CPMUTEX hold(mutex_);
  qz::platform::SecureZero(&current_, sizeof current_);
}
