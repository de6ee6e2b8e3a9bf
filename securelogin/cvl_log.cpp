/*
 * Formats log lines and passes them to an installed function or the process log. The two mask
 * functions split a line into fields, cover the secret ones and join it again; callers apply them
 * before CvlLog, which masks nothing itself.
 */
#include "securelogin/cvl_log.h"

#include <atomic>
#include <cstdarg>
#include <initializer_list>

#include "comm/slist.h"
#include "runtime/api_log.h"
#include "runtime/text_utils.h"

namespace {

constexpr char kMask[] = "******";
constexpr int kLineSize = 2048;

std::atomic<CvlLogFunction> g_log{nullptr};

bool IsEmptyText(const char* text) { return text[0] == '\0' || (text[0] == ' ' && text[1] == '\0'); }

std::string MaskFields(const char* line, std::initializer_list<int> secrets) {
  if (line == nullptr) return std::string();
  CSList fields;
  fields.Parse(line);
  for (int index : secrets) {
    // A short line may lack some of the listed fields. Empty ones stay unmasked, so the log still
    // shows whether a secret was given.
    if (index < fields.GetCount() && !IsEmptyText(fields.GetAt(index))) fields.SetAt(index, kMask);
  }
  std::string out;
  for (int i = 0; i < fields.GetCount(); ++i) {
    if (i > 0) out += '|';
    out += IsEmptyText(fields.GetAt(i)) ? "" : fields.GetAt(i);
  }
  return out;
}

}  // namespace

void CvlSetLogFunction(CvlLogFunction log) { g_log.store(log); }

void CvlLog(const char* format, ...) {
  char line[kLineSize];
  va_list args;
  va_start(args, format);
  SafeVFormat(line, sizeof line, format, args);
  va_end(args);
  // Loaded once, so the test and the call use the same pointer even if another thread replaces it
  // in between.
  const CvlLogFunction log = g_log.load();
  if (log != nullptr) {
    log(line);
  } else {
    WriteLogText(line);
  }
}

std::string CvlMaskRequest(const char* line) { return MaskFields(line, {7, 16, 17, 18, 22}); }

std::string CvlMaskAnswer(const char* line) { return MaskFields(line, {39}); }
