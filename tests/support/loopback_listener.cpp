// LoopbackListener: accepts on 127.0.0.1 with a short poll, so that the
// destructor ends the thread within a tenth of a second.
#include "tests/support/loopback_listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace test_support {

// Binding to port 0 lets the kernel pick a free loopback port, read back by getsockname; on any
// failure socket_ is -1 and no thread starts.
LoopbackListener::LoopbackListener() {
  socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (socket_ < 0) return;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  socklen_t length = sizeof address;
  if (::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(socket_, 16) != 0 ||
      ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(socket_);
    socket_ = -1;
    return;
  }
  port_ = ntohs(address.sin_port);
  // The 100 ms poll timeout bounds how long stop_ goes unseen; each accepted connection is counted
  // and closed at once, unread.
  thread_ = std::thread([this] {
    while (!stop_.load()) {
      pollfd waiting{socket_, POLLIN, 0};
      if (::poll(&waiting, 1, 100) <= 0) continue;
      const int client = ::accept(socket_, nullptr, nullptr);
      if (client < 0) continue;
      connections_.fetch_add(1);
      ::close(client);
    }
  });
}

// Joining before closing keeps the thread from polling a closed descriptor; a failed constructor
// left nothing to join.
LoopbackListener::~LoopbackListener() {
  stop_.store(true);
  if (thread_.joinable()) thread_.join();
  if (socket_ >= 0) ::close(socket_);
}

}  // namespace test_support
