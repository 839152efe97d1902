// A machine kept busy while a test runs: the runs it compares must not
// depend on how fast the engine's threads got the processor.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace test_support {

// One spinning thread per core until the object goes, and never longer than
// a few minutes should the test be stopped on its way.
class BusyCores {
 public:
  BusyCores() {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    for (unsigned i = 0; i < cores; ++i)
      spinners_.emplace_back([this, until] {
        volatile unsigned long sink = 0;
        while (!stop_.load(std::memory_order_relaxed) && std::chrono::steady_clock::now() < until)
          for (int k = 0; k < 100000; ++k) sink = sink + k;
      });
  }
  ~BusyCores() {
    stop_ = true;
    for (auto& t : spinners_) t.join();
  }
  BusyCores(const BusyCores&) = delete;
  BusyCores& operator=(const BusyCores&) = delete;

 private:
  std::atomic<bool> stop_{false};
  std::vector<std::thread> spinners_;
};

}  // namespace test_support
