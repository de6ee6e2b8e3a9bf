// The secure-login component's log. Every line goes to the log function
// given at start-up, or, without one, to the process log (level 1): the
// component keeps no log file of its own. Lines that show a login text or an
// answer pass through the masks below first, so that no password, key
// password, token, verification text or certificate detail is written.
#pragma once
#include <string>

using CvlLogFunction = void (*)(const char* text);

// Installs the log function (null: the process log). Any thread.
void CvlSetLogFunction(CvlLogFunction log);

// printf-style; a line is cut at 2048 bytes.
void CvlLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A step request (a login text or a certificate request) with its secret
// fields replaced by "******": 7 the password, 16 the verification text, 17
// the certificate detail, 18 the key password or signature list, 22 the
// token or certificate text. Empty fields stay empty.
std::string CvlMaskRequest(const char* line);
// An answer with field 39 (the token, or the server's certificate part)
// masked.
std::string CvlMaskAnswer(const char* line);
