#include "runtime/api_log.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "runtime/file_utils.h"
#include "runtime/text_utils.h"

namespace {

constexpr int kMaxFileNumbers = 100;
constexpr char kExtension[] = ".qlg";
constexpr char kMask[] = "********";

bool IsRequestLine(const std::string& field0) { return field0.find("]R") != std::string::npos; }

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
    level_ = level;
    keep_days_ = keep_days;
    PurgeOldFilesDays(dir.c_str(), kExtension, keep_days_);
    file_.Flush();
    return true;
  }
  return false;
}

std::string CAPILog::MaskLine(const char* line) {
  // One pass over the fields: field 0 tells a request line, field 3 (its
  // function) which of fields 7 and 8 to mask; those come later in the line.
  const char* p = line != nullptr ? line : "";
  std::string joined;
  joined.reserve(std::strlen(p) + 16);
  bool request = false, mask7 = false, mask8 = false, mask13 = false;
  for (int index = 0;; ++index) {
    const char* bar = std::strchr(p, '|');
    const size_t length = bar != nullptr ? static_cast<size_t>(bar - p) : std::strlen(p);
    if (index == 0) request = IsRequestLine(std::string(p, length));
    if (index == 3 && request) {
      const std::string function(p, length);
      mask7 = function == "0" || ParseDecimal(function.c_str()) >= 1;
      mask8 = function == "6023" || function == "6024" || function == "6041";
      // The large-withdrawal application repeats the login password.
      mask13 = function == "6277";
    }
    if (index > 0) joined += '|';
    if ((index == 7 && mask7) || (index == 8 && mask8) || (index == 13 && mask13)) {
      joined += kMask;
    } else if (length == 0) {
      joined += ' ';
    } else {
      joined.append(p, length);
    }
    if (bar == nullptr) break;
    p = bar + 1;
  }
  if (joined.size() > kApiLogLineSize - 1) joined.resize(kApiLogLineSize - 1);
  return joined;
}

void CAPILog::WriteText(int level, const char* text) {
  if (text == nullptr) return;
  {
    CPMUTEX hold(mutex_);
    if (level < level_ || !claim_) return;
  }
  const std::string line = MaskLine(text);
  file_.PrintText(line.c_str());  // the file rewrites its header when due
}

void CAPILog::Write(int level, const char* format, ...) {
  if (format == nullptr) return;
  {
    CPMUTEX hold(mutex_);
    if (level < level_ || !claim_) return;
  }
  char buffer[kApiLogLineSize];  // printed over, so not cleared first
  va_list args;
  va_start(args, format);
  SafeVFormat(buffer, sizeof(buffer), format, args);
  va_end(args);
  WriteText(level, buffer);
}

void CAPILog::Close() {
  CPMUTEX hold(mutex_);
  if (!claim_) return;
  file_.Close();
  claim_.reset();
  file_number_ = -1;
}

void CAPILog::SetLevel(int level) {
  CPMUTEX hold(mutex_);
  level_ = level;
}

int CAPILog::Level() const {
  CPMUTEX hold(mutex_);
  return level_;
}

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
