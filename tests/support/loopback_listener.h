// A TCP listener on a free loopback port that counts the connections made to
// it while it lives (each is closed at once, so a client reading from it
// sees the end rather than waiting).
#pragma once

#include <atomic>
#include <thread>

namespace test_support {

class LoopbackListener {
 public:
  LoopbackListener();
  ~LoopbackListener();
  LoopbackListener(const LoopbackListener&) = delete;
  LoopbackListener& operator=(const LoopbackListener&) = delete;

  bool Listening() const { return socket_ >= 0; }
  int Port() const { return port_; }
  int Connections() const { return connections_.load(); }

 private:
  int socket_ = -1;
  int port_ = 0;
  std::atomic<int> connections_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace test_support
