#include "runtime/platform/process.h"

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace qz::platform {

ChildProcess::~ChildProcess() { Wait(); }

bool ChildProcess::Start(const std::string& program, const std::vector<std::string>& args) {
  if (pid_ >= 0) return false;
  // Everything the child needs is built before the fork: after it, only
  // async-signal-safe calls may be made.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  pid_ = pid;
  return true;
}

int ChildProcess::Wait() {
  if (pid_ < 0) return -1;
  int status = 0;
  pid_t rc;
  do {
    rc = waitpid(pid_, &status, 0);
  } while (rc < 0 && errno == EINTR);
  pid_ = -1;
  if (rc < 0 || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace qz::platform
