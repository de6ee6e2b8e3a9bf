#pragma once
// Forming a push-queue entry from a pushed message.
//
// A message holds one or more "|" texts separated by zero bytes. In each text
// the push number (field 3) is raised by 1000 (the back office's 15xxx reach
// the caller as 16xxx) and every field is stripped of blanks, TAB, CR and LF
// at both ends. The entry is the rewritten texts (at most kPushTextMax bytes),
// one zero byte and the connection number as a 32-bit little-endian number.
//
// Whatever the server sends, the entry stays inside its buffer: a rewrite
// that would make the texts longer than kPushTextMax is cut there (the caller
// is told, so that it can log the cut).
#include <cstddef>
#include <cstdint>

constexpr int kPushTextMax = 8186;
constexpr int kPushEntryMax = kPushTextMax + 5;

// Writes the entry into entry (room for kPushEntryMax bytes). Returns the
// entry's length; *cut is set when the rewritten texts had to be cut.
int BuildPushEntry(const char* message, int length, int connection, char* entry, bool* cut);

// The connection number stored at the end of an entry of the given length
// (0 for an entry shorter than 5 bytes).
int PushEntryConnection(const char* entry, int length);
