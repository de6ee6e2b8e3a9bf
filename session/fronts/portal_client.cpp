/*
 * Runs each switch-list request on a thread of its own, so that a caller can stop waiting although
 * the library call itself cannot be interrupted. Caller and thread share a Call; pending_
 * remembers it until its thread has been joined, which keeps a second request from starting beside
 * one still running. mutex_ is held while a request is set up or cleared away, but not while its
 * answer is awaited. ExitInstance first bars new requests and then waits for the running one.
 */
#include "session/fronts/portal_client.h"

#include <cstring>
#include <string>

#include "runtime/platform/sync.h"
#include "runtime/platform/thread.h"
#include "runtime/text_utils.h"

// One switch-list request, shared by the caller and the thread that makes
// it, so that either may be the last to let go.
struct CPortalClient::Call {
  std::shared_ptr<IPortalLibrary> library;
  std::string user;
  int kind = 0;
  int timeout_ms = 0;
  int flag = 0;
  SPortalServerListField out{};  // written by the call's thread before done is set
  int result = 0;
  qz::platform::Event done{/*manualReset=*/true, /*initiallySet=*/false};
  qz::platform::Thread thread;
};

CPortalClient::CPortalClient(std::shared_ptr<IPortalLibrary> library, int graceMs)
    : library_(library ? std::move(library) : MakeUnavailablePortal()), grace_ms_(graceMs < 0 ? 0 : graceMs) {}

CPortalClient::~CPortalClient() {
  CPMUTEX hold(mutex_);
  // Only a finished call is joined; joining a running one could block the destructor for as long
  // as the library does.
  if (pending_ && pending_->done.Wait(0) == qz::platform::WaitResult::kSignalled) pending_->thread.Join();
  // A call still running keeps its Call; its thread detaches itself at the end.
}

void CPortalClient::RunCall(void* arg) {
  // The thread owns this heap-allocated reference, which keeps the Call and its library alive
  // after the caller has given up.
  auto* holder = static_cast<std::shared_ptr<Call>*>(arg);
  Call& call = **holder;
  call.result = call.library->GetSwitchList(call.user.c_str(), call.kind, &call.out, call.timeout_ms, call.flag);
  // Result and buffer are complete before the signal, since the caller reads them after it. The
  // delete must come last, because it may release the last reference and destroy the Call.
  call.done.Set();
  delete holder;
}

int CPortalClient::InitInstance(const SPortalProxyField& proxy, const SPortalServerListField& servers,
                                char loginMode, int flag) {
  CPMUTEX hold(mutex_);
  if (ended_) return kPortalEnded;
  return library_->InitInstance(proxy, servers, loginMode, flag);
}

int CPortalClient::GetSwitchList(const char* user, int kind, SPortalServerListField* out, int timeoutMs,
                                 int flag) {
  std::shared_ptr<Call> call;
  {
    CPMUTEX hold(mutex_);
    if (ended_) return kPortalEnded;
    if (pending_) {
      // A wait of 0 only polls. An abandoned request that has come back meanwhile is joined and
      // its answer dropped, which makes room for the new one.
      if (pending_->done.Wait(0) != qz::platform::WaitResult::kSignalled) return kPortalBusy;
      pending_->thread.Join();
      pending_.reset();
    }
    try {
      call = std::make_shared<Call>();
      call->user = user != nullptr ? user : "";
    } catch (const std::bad_alloc&) {
      return kPortalNotAvailable;
    }
    call->library = library_;
    call->kind = kind;
    call->timeout_ms = timeoutMs;
    call->flag = flag;
    auto* holder = new (std::nothrow) std::shared_ptr<Call>(call);
    if (holder == nullptr) return kPortalNotAvailable;
    // RunCall frees the holder only if the thread runs, so a failed start has to free it here.
    if (!call->thread.Start(&CPortalClient::RunCall, holder, "portal")) {
      delete holder;
      return kPortalNotAvailable;
    }
    pending_ = call;
  }
  // Added in 64 bits so a large time-out cannot overflow; 3000 ms with the default grace gives
  // 4000 ms. A negative time-out counts as 0.
  const std::int64_t wait = static_cast<std::int64_t>(timeoutMs < 0 ? 0 : timeoutMs) + grace_ms_;
  // pending_ is left in place on a time-out, so later requests answer kPortalBusy until the thread
  // signals done.
  if (call->done.Wait(wait) != qz::platform::WaitResult::kSignalled) return kPortalTimedOut;
  call->thread.Join();
  if (out != nullptr) std::memcpy(out, &call->out, sizeof *out);
  const int result = call->result;
  CPMUTEX hold(mutex_);
  // The lock was free during the wait, so pending_ may have been cleared or replaced by now; only
  // this call's own entry is removed.
  if (pending_ == call) pending_.reset();
  return result;
}

void CPortalClient::GetErrorDescribe(int code, char* text, int size) {
  if (text == nullptr || size <= 0) return;
  const char* ours = nullptr;
  if (code == kPortalTimedOut) ours = "portal gave no switch list within the time-out";
  if (code == kPortalBusy) ours = "portal still busy with an earlier request";
  if (code == kPortalEnded) ours = "portal ended";
  if (ours != nullptr) {
    SafeStrCopy(text, ours, static_cast<size_t>(size) - 1);
    return;
  }
  CPMUTEX hold(mutex_);
  // While a request is running the library is not asked for a text; the caller gets the busy
  // message instead.
  if (pending_ && pending_->done.Wait(0) != qz::platform::WaitResult::kSignalled) {
    SafeStrCopy(text, "portal still busy with an earlier request", static_cast<size_t>(size) - 1);
    return;
  }
  library_->GetErrorDescribe(code, text, size);
}

bool CPortalClient::ExitInstance(int waitMs) {
  std::shared_ptr<Call> running;
  {
    CPMUTEX hold(mutex_);
    if (ended_) return true;
    // Set before the wait and under the lock, so no request can slip in while the running one is
    // awaited.
    ended_ = true;  // no new request from here on
    running = pending_;
  }
  if (running) {
    // On a time-out the library's exit function is not called, because a call is still executing
    // inside it.
    if (running->done.Wait(waitMs < 0 ? 0 : waitMs) != qz::platform::WaitResult::kSignalled) return false;
    running->thread.Join();
  }
  CPMUTEX hold(mutex_);
  pending_.reset();
  library_->ExitInstance();
  return true;
}
