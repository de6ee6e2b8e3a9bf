#pragma once
// Child processes: the library itself starts none; tests start a second copy
// of themselves to check what one process may hold against another.
#include <string>
#include <vector>

namespace qz::platform {

class ChildProcess {
 public:
  ChildProcess() = default;
  ~ChildProcess();  // waits for a child that is still running
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Starts program with the arguments (argv[1] onwards); it inherits the
  // standard streams. False when it cannot be started.
  bool Start(const std::string& program, const std::vector<std::string>& args);
  // Waits for its end: its exit status, or -1 when none was started or the
  // wait failed.
  int Wait();

 private:
#ifdef _WIN32
  void* handle_ = nullptr;  // the process HANDLE
#else
  int pid_ = -1;
#endif
};

}  // namespace qz::platform
