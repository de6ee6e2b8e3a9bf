#pragma once
// The communication library's own log: every line is "[QZI]" followed by the
// formatted text, handed to the log callback of the start-up block when one is
// set and the line's level does not exceed the configured level. Levels: 0 for
// most lines, 1 for receive, close and address lines, 3 for helper libraries.
//
// No line may show a password: texts that may carry one (request lines, login
// commands, the re-login token) go through MaskSecretFields first.
#include <cstddef>
#include <string>

#include "runtime/platform/cformat.h"

using QziLogCallback = void (*)(const char* text);

// Installs the callback and the level (a negative level counts as 0). A null
// callback silences the log. Safe to call from any thread.
void QziLogSetup(QziLogCallback callback, int level);

// printf-style; the line is cut at 2048 bytes.
void QziLog(int level, const char* format, ...) QZ_PRINTF_LIKE(2, 3);

// A copy of a "|" line with its secret fields replaced by "********": field 7
// (the password of the request header), field 8 of a 61 login command (its
// second login field) and of the password changes and bank transfers (6023,
// 6024, 6041: the new or second password), field 13 of a 6277 application
// (the login password it repeats), field 18 of a 6011 or 5501 login
// (the one-time password) and field 22 (the re-login token of a login
// command). Empty fields stay as they are, so the shape of the line is kept.
std::string MaskSecretFields(const char* line);
