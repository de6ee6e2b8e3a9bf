// simfront: serves a small canned scenario on 127.0.0.1 until killed.
//   simfront [port]
// Function 6060 answers three records, 6061 an error; every other function
// is left unanswered. The port in use is printed on the first line.
#include <cstdio>
#include <cstdlib>

#include "runtime/platform/thread.h"
#include "tools/simfront/sim_front.h"

int main(int argc, char** argv) {
  const int port = argc > 1 ? std::atoi(argv[1]) : 0;
  simfront::Scenario scenario;
  scenario.Rows(6060, {"1|one|", "2|two|", "3|three|"}).Fail(6061, 91, "no such account");
  simfront::Front front(scenario);
  if (!front.Start(static_cast<std::uint16_t>(port))) {
    std::fprintf(stderr, "simfront: cannot listen on 127.0.0.1:%d\n", port);
    return 1;
  }
  std::printf("%u\n", static_cast<unsigned>(front.Port()));
  std::fflush(stdout);
  for (;;) qz::platform::SleepMs(1000);
}
