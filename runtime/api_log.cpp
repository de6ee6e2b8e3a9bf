#include "runtime/api_log.h"

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "runtime/file_utils.h"
#include "runtime/text_utils.h"

namespace {

constexpr int kMaxFileNumbers = 100;
constexpr char kExtension[] = ".qlg";
constexpr char kMask[] = "********";

}  // namespace

CAPILog::CAPILog(QlgOptions options) : file_(std::move(options)) {}

CAPILog::~CAPILog() { Close(); }

bool CAPILog::Open(const char* directory, const char* name, int level, int keep_days) {
  if (directory == nullptr || name == nullptr || name[0] == '\0') return false;
  CPMUTEX hold(mutex_);
  if (claim_) return false;  // already open

  std::string dir = directory[0] != '\0' ? directory : ".";
  if (!qz::platform::FilesEndsInSeparator(dir)) dir += qz::platform::kFilesSeparator;
  if (!qz::platform::FilesMakeDirectories(dir)) return false;

  for (int n = 0; n < kMaxFileNumbers; ++n) {
    char prefix[64];
    SafeFormat(prefix, sizeof(prefix), "%s_%02d_", name, n);
    // The claim is a lock on a file beside the logs: it is held for as long
    // as the log is open and dropped by the system if the process dies.
    auto claim = std::make_unique<CMUTEX_ex>(dir + prefix + ".lock");
    const int taken = claim->TryLock();
    if (taken < 0) return false;
    if (taken == 0) continue;

    if (!file_.SetUp(dir.c_str(), prefix, kExtension) || !file_.Open()) {
      file_.Close();
      return false;
    }
    claim_ = std::move(claim);
    file_number_ = n;
    level_.store(level);
    keep_days_ = keep_days;
    open_.store(true, std::memory_order_release);
    PurgeOldFilesDays(dir.c_str(), kExtension, keep_days_);
    file_.Flush();
    return true;
  }
  return false;
}

namespace {

// The line with every empty field as a single blank, into out (room
// characters at most): what masking leaves of a line it masks nothing in.
size_t BlankEmptyFields(const char* p, char* out, size_t room) {
  // Byte by byte: the fields of a trace line are short, and one look at
  // each byte costs less than a search per field.
  size_t n = 0;
  bool fieldStart = true;  // the next byte begins a field
  for (; *p != '\0' && n < room; ++p) {
    if (*p == '|') {
      if (fieldStart) {
        out[n++] = ' ';
        if (n == room) break;
      }
      fieldStart = true;
    } else {
      fieldStart = false;
    }
    out[n++] = *p;
  }
  if (fieldStart && n < room) out[n++] = ' ';
  return n;
}

}  // namespace

size_t CAPILog::MaskLineInto(const char* line, char* out, size_t size) {
  const char* p = line != nullptr ? line : "";
  const size_t room = size - 1;
  // Only a logged request line ("[n]R|...": field 0 holds "]R") has fields
  // to mask; every other line only gets its empty fields blanked.
  const char* bar0 = std::strchr(p, '|');
  const size_t length0 = bar0 != nullptr ? static_cast<size_t>(bar0 - p) : std::strlen(p);
  bool request = false;
  for (size_t i = 0; i + 1 < length0 && !request; ++i) request = p[i] == ']' && p[i + 1] == 'R';
  if (!request) {
    const size_t n = BlankEmptyFields(p, out, room);
    out[n] = '\0';
    return n;
  }
  // One pass over the fields: field 3 (the function) tells which of fields
  // 7, 8, 13 and 18 to mask; those come later in the line.
  size_t n = 0;
  auto put = [&](const char* text, size_t length) {
    const size_t take = length < room - n ? length : room - n;
    std::memcpy(out + n, text, take);
    n += take;
  };
  bool mask7 = false, mask8 = false, mask13 = false, mask18 = false;
  for (int index = 0; n < room; ++index) {
    const char* bar = std::strchr(p, '|');
    const size_t length = bar != nullptr ? static_cast<size_t>(bar - p) : std::strlen(p);
    if (index == 3) {
      char function[32];
      const size_t kept = length < sizeof(function) - 1 ? length : sizeof(function) - 1;
      std::memcpy(function, p, kept);
      function[kept] = '\0';
      auto is = [&](const char* name) { return length == 4 && std::memcmp(p, name, 4) == 0; };
      mask7 = (length == 1 && p[0] == '0') || ParseDecimal(function) >= 1;
      mask8 = is("6023") || is("6024") || is("6041");
      // The large-withdrawal application repeats the login password.
      mask13 = is("6277");
      mask18 = is("6011");  // the one-time password of a login
    }
    if (index > 0) put("|", 1);
    if ((index == 7 && mask7) || (index == 8 && mask8) || (index == 13 && mask13) ||
        (index == 18 && mask18 && length > 0)) {
      put(kMask, sizeof(kMask) - 1);
    } else if (length == 0) {
      put(" ", 1);
    } else {
      put(p, length);
    }
    if (bar == nullptr) break;
    p = bar + 1;
  }
  out[n] = '\0';
  return n;
}

std::string CAPILog::MaskLine(const char* line) {
  std::vector<char> joined(kApiLogLineSize);
  const size_t n = MaskLineInto(line, joined.data(), joined.size());
  return std::string(joined.data(), n);
}

void CAPILog::Line(int level, const char* text, CQZLog::When when) {
  if (text == nullptr || level < level_.load(std::memory_order_relaxed) || !open_.load(std::memory_order_acquire)) {
    return;
  }
  char line[kApiLogLineSize];  // written over, so not cleared first
  MaskLineInto(text, line, sizeof(line));
  file_.PrintText(line, when);  // the file rewrites its header when due
}

void CAPILog::VLine(int level, CQZLog::When when, const char* format, va_list args) {
  if (format == nullptr || level < level_.load(std::memory_order_relaxed) || !open_.load(std::memory_order_acquire)) {
    return;
  }
  char buffer[kApiLogLineSize];  // printed over, so not cleared first
  SafeVFormat(buffer, sizeof(buffer), format, args);
  Line(level, buffer, when);
}

void CAPILog::WriteText(int level, const char* text) { Line(level, text, CQZLog::When::kNow); }

void CAPILog::WriteTextBatched(int level, const char* text) { Line(level, text, CQZLog::When::kBatched); }

void CAPILog::Write(int level, const char* format, ...) {
  va_list args;
  va_start(args, format);
  VLine(level, CQZLog::When::kNow, format, args);
  va_end(args);
}

void CAPILog::WriteBatched(int level, const char* format, ...) {
  va_list args;
  va_start(args, format);
  VLine(level, CQZLog::When::kBatched, format, args);
  va_end(args);
}

void CAPILog::Flush() {
  if (open_.load(std::memory_order_acquire)) file_.Flush();
}

void CAPILog::FlushIfDue() { file_.FlushIfDue(); }

void CAPILog::Close() {
  CPMUTEX hold(mutex_);
  if (!claim_) return;
  open_.store(false, std::memory_order_release);
  file_.Close();
  claim_.reset();
  file_number_ = -1;
}

void CAPILog::SetLevel(int level) { level_.store(level); }

int CAPILog::Level() const { return level_.load(std::memory_order_relaxed); }

int CAPILog::FileNumber() const {
  CPMUTEX hold(mutex_);
  return file_number_;
}

std::string CAPILog::FilePath() const {
  CPMUTEX hold(mutex_);
  return claim_ ? file_.path() : std::string();
}

CAPILog& ApiLog() {
  static CAPILog log;
  return log;
}

void WriteLogText(const char* text) { ApiLog().WriteText(1, text); }
