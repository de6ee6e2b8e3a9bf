#include "runtime/api_log.h"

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
  std::vector<std::string> fields;
  const char* p = line != nullptr ? line : "";
  for (;;) {
    const char* bar = std::strchr(p, '|');
    std::string field = bar != nullptr ? std::string(p, static_cast<size_t>(bar - p)) : std::string(p);
    fields.push_back(field.empty() ? std::string(" ") : std::move(field));
    if (bar == nullptr) break;
    p = bar + 1;
  }
  if (fields.size() > 3 && IsRequestLine(fields[0])) {
    const std::string& function = fields[3];
    if ((function == "0" || std::atoi(function.c_str()) >= 1) && fields.size() > 7) fields[7] = kMask;
    if ((function == "6023" || function == "6024" || function == "6041") && fields.size() > 8) {
      fields[8] = kMask;
    }
  }
  std::string joined;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) joined += '|';
    joined += fields[i];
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
  if (file_.PrintText(line.c_str())) file_.Flush();
}

void CAPILog::Write(int level, const char* format, ...) {
  if (format == nullptr) return;
  {
    CPMUTEX hold(mutex_);
    if (level < level_ || !claim_) return;
  }
  std::vector<char> buffer(kApiLogLineSize);
  va_list args;
  va_start(args, format);
  SafeVFormat(buffer.data(), buffer.size(), format, args);
  va_end(args);
  WriteText(level, buffer.data());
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
