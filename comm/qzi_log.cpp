#include "comm/qzi_log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

std::atomic<QziLogCallback> g_callback{nullptr};
std::atomic<int> g_level{0};

constexpr const char kMask[] = "********";

bool IsBlankField(const std::string& field) {
  for (char c : field) {
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
  }
  return true;
}

}  // namespace

void QziLogSetup(QziLogCallback callback, int level) {
  g_level.store(level < 0 ? 0 : level);
  g_callback.store(callback);
}

void QziLog(int level, const char* format, ...) {
  const QziLogCallback callback = g_callback.load();
  if (callback == nullptr || level > g_level.load()) return;
  char line[2048];
  std::memcpy(line, "[QZI]", 5);
  va_list args;
  va_start(args, format);
  std::vsnprintf(line + 5, sizeof line - 5, format, args);
  va_end(args);
  callback(line);
}

std::string MaskSecretFields(const char* line) {
  if (line == nullptr) return std::string();
  std::string out;
  const std::size_t length = std::strlen(line);
  out.reserve(length + 16);
  // First pass: find field 3, which decides whether field 8 is a secret.
  std::string field3;
  {
    int index = 0;
    for (std::size_t i = 0; i < length && index <= 3; ++i) {
      if (line[i] == '|') {
        ++index;
      } else if (index == 3) {
        field3.push_back(line[i]);
      }
    }
  }
  // Field 8: the second login field of a 61 command, the new password of a
  // password change (6023, 6024) and the second password of a bank transfer
  // (6041); field 13: the login password that the large-withdrawal
  // application repeats (6277); field 18: the one-time password of a login.
  const bool field8Secret = field3 == "61" || field3 == "6023" || field3 == "6024" || field3 == "6041";
  const bool field13Secret = field3 == "6277";
  const bool field18Secret = field3 == "6011" || field3 == "5501";
  int index = 0;
  std::string field;
  auto flush = [&]() {
    const bool secret = index == 7 || index == 22 || (index == 8 && field8Secret) ||
                        (index == 13 && field13Secret) || (index == 18 && field18Secret);
    out += (secret && !IsBlankField(field)) ? std::string(kMask) : field;
    field.clear();
  };
  for (std::size_t i = 0; i < length; ++i) {
    if (line[i] == '|') {
      flush();
      out.push_back('|');
      ++index;
    } else {
      field.push_back(line[i]);
    }
  }
  flush();
  return out;
}
