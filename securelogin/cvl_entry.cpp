// The CVL_ functions: the component's one engine behind its one lock.
#include "runtime/locks.h"
#include "securelogin/carvellan.h"
#include "securelogin/cvl_api.h"

namespace {

// The lock is built on the first call, so a CVL_ function works even while other statics are still
// being constructed. It is finished before the engine exists and therefore outlives it at exit.
CSectionLock& Lock() {
  static CSectionLock lock;
  return lock;
}

// Call this with Lock() held: the engine has no lock of its own here, and each CVL_ function takes
// the guard first.
CCarvellan& Engine() {
  static CCarvellan engine;
  return engine;
}

}  // namespace

int CVL_InitInstance(CvlLogFunction log) {
  CSectionGuard hold(Lock());
  // Installed before the engine starts, so that lines logged during InitInstance already reach the
  // caller's function.
  CvlSetLogFunction(log);
  return Engine().InitInstance();
}

int CVL_ExitInstance() {
  CSectionGuard hold(Lock());
  return Engine().ExitInstance();
}

int CVL_Login(int connection, const SServerAddrField* server, int protocolWord, const char* keyBlob, int keyLength,
              const char* loginText, const char* keyPassword, int policyOrdinal, char* reply, int replySize,
              QziEvent* abort, int timeoutMs) {
  // Held until the engine returns, so a login waiting on its timeout keeps other CVL_ calls
  // waiting too, CVL_ExitInstance included.
  CSectionGuard hold(Lock());
  return Engine().Login(connection, server, protocolWord, keyBlob, keyLength, loginText, keyPassword, policyOrdinal,
                        reply, replySize, abort, timeoutMs);
}

int CVL_ReLogin(int connection, const SServerAddrField* server, const char* loginText, char* reply, int replySize,
                QziEvent* abort, int timeoutMs) {
  CSectionGuard hold(Lock());
  return Engine().ReLogin(connection, server, loginText, reply, replySize, abort, timeoutMs);
}

int CVL_GetCVLpolicyList(SSecureLoginPolicyList* list) {
  CSectionGuard hold(Lock());
  return Engine().GetPolicyList(list);
}

void CVL_SetSharedKeyText(const char* text) {
  CSectionGuard hold(Lock());
  Engine().SetSharedKeyText(text);
}
