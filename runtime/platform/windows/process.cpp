/*
 * Runs one child process at a time and hands back its exit code. Start builds a quoted command
 * line and keeps the process handle in handle_, which stays set until Wait has waited for the
 * child and closed it; a second Start before that returns false. The destructor waits too, so
 * destroying the object blocks for as long as the child runs.
 */
#include "runtime/platform/process.h"

#include "runtime/platform/windows/win_api.h"

namespace qz::platform {

namespace {

// One argument quoted the way the C runtime splits a command line: inside
// quotes, backslashes stand for themselves unless they precede a quote.
void AppendQuoted(const std::string& arg, std::string* line) {
  if (!line->empty()) line->push_back(' ');
  // An empty argument takes the quoted form, since without quotes it would vanish from the command
  // line.
  if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) {
    line->append(arg);
    return;
  }
  line->push_back('"');
  size_t backslashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes before a quote are doubled and one more escapes the quote: two become five.
    if (c == '"') backslashes = backslashes * 2 + 1;
    line->append(backslashes, '\\');
    backslashes = 0;
    line->push_back(c);
  }
  line->append(backslashes * 2, '\\');
  line->push_back('"');
}

}  // namespace

ChildProcess::~ChildProcess() { Wait(); }

bool ChildProcess::Start(const std::string& program, const std::vector<std::string>& args) {
  if (handle_ != nullptr) return false;
  std::string line;
  AppendQuoted(program, &line);
  for (const std::string& arg : args) AppendQuoted(arg, &line);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
    return false;
  }
  CloseHandle(info.hThread);
  handle_ = info.hProcess;
  return true;
}

int ChildProcess::Wait() {
  if (handle_ == nullptr) return -1;
  DWORD code = 0;
  const bool ok = WaitForSingleObject(handle_, INFINITE) == WAIT_OBJECT_0 && GetExitCodeProcess(handle_, &code);
  CloseHandle(handle_);
  handle_ = nullptr;
  return ok ? static_cast<int>(code) : -1;
}

}  // namespace qz::platform
