// CommOpenSecureLogin: the trader-side wrapper that opens and logs a channel
// in through the secure-login component, as CommOpen does through the
// communication library (comm/comm_wrappers.h). It sits above the component
// it calls; everything else of the wrappers stays in comm/.
#pragma once

// Prepares the login text as CommOpen does (handshake settings, the
// channel's customer number from field 6, the local addresses in fields 1
// and 8), then logs in with CVL_Login on the front's server record under the
// policy ordinal `policy`, with the key password, a time-out of 3000 ms and
// no abort event. Returns CVL_Login's result unchanged: 1 success; 0 the
// back office said "N"; -1 a communication error; -2 a failure whose text
// is in the reply (replySize bytes, always terminated). Logs the prepared
// text, "CVL_Login success" or "CVL_Login error:<result>,<reply>", and the
// reply; the re-login token is never shown.
int CommOpenSecureLogin(int channel, const char* host, unsigned port, int proxyType, const char* proxyHost,
                        unsigned proxyPort, const char* proxyUser, const char* proxyPassword, const char* loginText,
                        const char* keyPassword, int policy, char* reply, int replySize);

// Logs a channel in again through the secure-login component (CVL_ReLogin
// with the state of the channel's last secure login, or of its instance's
// other channel), prepared as CommOpenSecureLogin prepares its text, so that
// the channel carries the login's customer number and handshake settings as
// after an open. Results and the reply as CVL_ReLogin's; logs the prepared
// text and the reply, the re-login token never shown.
int CommReLoginSecure(int channel, const char* host, unsigned port, int proxyType, const char* proxyHost,
                      unsigned proxyPort, const char* proxyUser, const char* proxyPassword, const char* loginText,
                      char* reply, int replySize);
