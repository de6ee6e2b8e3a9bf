// CAPILog: the process-wide log. Filters lines by level, hides passwords in
// logged request lines and writes each line as one record of a ".qlg" file
// named <name>_<NN>_<YYYYMMDD>_<seq>.qlg, where NN is a file number that this
// process claims for as long as the log is open, so that several processes
// logging into the same folder never share a file.
//
// Write and WriteText put the line in the file before they return. The lines
// written on every request and push (the call trace, the echo of requests,
// answers and pushes) go through WriteBatched and WriteTextBatched instead:
// they are gathered in memory and written in batches, at the latest
// QlgOptions::batch_age_ms after the oldest of them when lines keep coming,
// and by FlushIfDue (which the worker threads call between records and when
// their waits run out) when they stop; every line written at once takes the
// batch before it along, Flush writes it, and so does Close. A crash can
// therefore lose the batched lines of its last moments, never a line written
// at once. The file's format is the same either way.
#pragma once

#include <atomic>
#include <cstdarg>
#include <memory>
#include <string>

#include "runtime/locks.h"
#include "runtime/named_mutex.h"
#include "runtime/platform/cformat.h"
#include "runtime/qlg_file.h"

// Largest printed line; longer prints are cut.
constexpr size_t kApiLogLineSize = 10240;

class CAPILog {
 public:
  explicit CAPILog(QlgOptions options = QlgOptions());
  virtual ~CAPILog();
  CAPILog(const CAPILog&) = delete;
  CAPILog& operator=(const CAPILog&) = delete;

  // Claims the first free file number 00-99 in directory, opens today's file
  // for it, sets the threshold and deletes ".qlg" files of the folder last
  // written more than keep_days ago. False (log stays closed) when a
  // text is missing, every number is taken or the file cannot be opened.
  bool Open(const char* directory, const char* name, int level, int keep_days);

  // printf-style line at level; dropped below the threshold. The printed
  // line is then split at "|", masked and joined again (empty fields become
  // a single blank) and written as data.
  void Write(int level, const char* format, ...) QZ_PRINTF_LIKE(3, 4);
  // The same for a ready text, which is never taken as a format.
  void WriteText(int level, const char* text);
  // As Write and WriteText, but the line may wait in the batch.
  void WriteBatched(int level, const char* format, ...) QZ_PRINTF_LIKE(3, 4);
  void WriteTextBatched(int level, const char* text);

  // Writes the batched lines (and the file's header) now.
  void Flush();
  // Writes the batched lines when the oldest has waited long enough; cheap
  // otherwise. For threads that pass by often.
  void FlushIfDue();

  void Close();

  void SetLevel(int level);
  int Level() const;
  // The claimed file number, -1 while closed.
  int FileNumber() const;
  // The file now written ("" while closed).
  std::string FilePath() const;

  // Masks the passwords of a logged request line ("[n]R|..."): field 7 when
  // field 3 is "0" or a number of at least 1, field 8 as well for 6023,
  // 6024 and 6041, field 13 as well for 6277, and field 18 (the one-time
  // password) of a 6011 login when it holds one; every empty field becomes
  // " ". Returns the joined line (at most kApiLogLineSize - 1 characters).
  static std::string MaskLine(const char* line);
  // The same into out (size bytes, at least 1); returns the length.
  static size_t MaskLineInto(const char* line, char* out, size_t size);

 private:
  void Line(int level, const char* text, CQZLog::When when);
  void VLine(int level, CQZLog::When when, const char* format, va_list args);

  CQZLog file_;  // internally locked

  // Read without the lock by every line.
  std::atomic<int> level_{0};
  std::atomic<bool> open_{false};

  mutable CMUTEX mutex_;  // guards the members below
  int keep_days_ = 0;
  int file_number_ = -1;
  std::unique_ptr<CMUTEX_ex> claim_;  // the claimed file number, null while closed
};

// The one process log of the library, opened by the manager.
CAPILog& ApiLog();

// Writes text unchanged at level 1 to the process log (also the log function
// handed to the communication library).
void WriteLogText(const char* text);
