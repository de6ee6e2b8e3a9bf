// The per-instance session block, the login block and the session states.
#pragma once

// Session states (SQZFSessionField::SessionState).
enum EQZFSessionState : int {
  kSessionCreated = 0,       // the instance is made
  kSessionInitialised = 1,   // Init was called
  kSessionFrontFound = 3,    // a front was found; also after a failed or refused login
  kSessionSynchronised = 4,  // logged in and synchronised; queries wait for it
  kSessionLoggedOut = 5,     // the logout answer arrived
  kSessionDisconnected = 6,  // the trade channel dropped, or a forced log-out
};

// Secure-login modes (SQZFSessionField::SecureLoginMode).
enum EQZFSecureLoginMode : int {
  kLoginPlain = 0,
  kLoginSecure = 1,
  kLoginSecureRelogin = 2,
};

// One per instance: made by the manager, copied into the instance, pointed
// at by the instance's data manager. Once the instance is shared, every
// value that more than one thread reads goes through CTraderDataMgr, which
// reads and writes them atomically or under its session lock:
// SessionState, SecureLoginMode, the login synchronisation's values
// (SystemMode, FrontID, SequencedPush, SyncBy6250) and the login result
// (LoginText, InsCacheTag, InsCacheNo, CosRight, SettlementConfirmed).
struct SQZFSessionField {
  int InstanceNo;            // from 1, never reused
  int ChannelNo;             // trade channel n (0..255); the query channel is 511 - n
  int SessionState;          // EQZFSessionState
  int SequencedPush;         // 1 when the back office sequences its pushes
  int SystemMode;            // back-office system mode; part of the topic-file names
  int SessionID;
  int FrontID;               // BKDRHash of a text of the one-answer synchronisation
  char LoginText[400];
  int SyncBy6250;            // 1 when synchronised by the one-answer query
  char MaxOrderRef[13];      // largest order reference of the session, decimal; "0" at start
  int CosRight;              // conditional-order permission
  int SettlementConfirmed;
  int SecureLoginMode;       // EQZFSecureLoginMode
  char InsCacheTag[400];     // its BKDRHash names the instrument cache file
  int InsCacheNo;
};

constexpr int kMaxChannels = 256;       // trade channels 0..255
constexpr int kQueryChannelBase = 511;  // query channel = 511 - trade channel

// The values of the session block that the login synchronisation sets and
// every thread reads (CTraderDataMgr::GetSyncValues and SetSyncValues).
struct SLoginSyncValues {
  int SystemMode = 0;
  int FrontID = 0;
  int SequencedPush = 0;
  int SyncBy6250 = 0;  // 1 only after the whole one-answer synchronisation succeeded
};

// The login block: what every request line carries in its header.
struct SQZFLoginInfoField {
  char BrokerID[11];
  char ProductInfo[33];
  char UserID[16];
  char Password[41];
  char AccountPassword[41];  // stored by a successful account-password change
  char RequestHeader[129];   // "%s|%s|%s|%s" of BrokerID, ProductInfo, UserID, Password
};

// Filled by the login synchronisation: the trading day and the clock times.
struct SQZFLoginTimeField {
  char TradingDay[9];
  char LoginTime[9];
  char SHFETime[9];
  char DCETime[9];
  char CZCETime[9];
  char FFEXTime[9];
  char INETime[9];
};
static_assert(sizeof(SQZFLoginTimeField) == 63, "login-time block is 63 bytes");

// The value of the account-extra query, read by the trading-account answers.
struct SQZFAccountExtraField {
  char Reserved[16];
  double Value;
};
static_assert(sizeof(SQZFAccountExtraField) == 24, "account-extra block is 24 bytes");
