// A trading program built against an installed QZTradeAPI (not the build
// tree): it includes the installed headers by their plain names, links the
// installed library, and connects to the front given as its argument.
//   consumer PORT FLOW_FOLDER
// Exit status 0 when the library reported the front connected within 20 s.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include "QZTradeApi.h"

namespace {

class Spi : public QuazmereAPI::CVarneObluTraderSpi {
 public:
  void OnFrontConnected() override {
    std::lock_guard<std::mutex> lock(mutex_);
    connected_ = true;
    changed_.notify_all();
  }
  bool WaitConnected() {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(20), [this] { return connected_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool connected_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: consumer PORT FLOW_FOLDER\n");
    return 2;
  }
  using QuazmereAPI::CVarneObluTraderApi;
  std::printf("library version %s\n", CVarneObluTraderApi::GetApiVersion());
  CVarneObluTraderApi* api = CVarneObluTraderApi::CreateObluTraderApi(argv[2]);
  if (api == nullptr) {
    std::fprintf(stderr, "consumer: no trader instance\n");
    return 1;
  }
  Spi spi;
  api->RegisterSpi(&spi);
  const std::string front = std::string("tcp://127.0.0.1:") + argv[1];
  api->RegisterFront(front.c_str());
  const bool connected = api->Init() == 1 && spi.WaitConnected();
  api->Release();
  std::printf("front %s %s\n", front.c_str(), connected ? "connected" : "not connected");
  return connected ? 0 : 1;
}
