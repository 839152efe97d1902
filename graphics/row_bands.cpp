#include "graphics/row_bands.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// More threads than this rarely help: the draws are bound by memory traffic.
constexpr int kMostThreads = 4;

// Asked once: the count is read from the system's files.
int MachineThreads() {
  static const int threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, kMostThreads);
  return threads;
}

std::atomic<int> threadLimit{0};
// A band that itself cuts work into bands runs them on its own thread.
thread_local bool insideBand = false;

// Workers sleep until a job is posted. A band is claimed by raising `claim`,
// whose top half names the job, so a worker that wakes late can never claim a
// band of a newer job with the work of an older one.
class BandPool {
 public:
  ~BandPool() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
  }

  void Run(int bands, void (*work)(void*, int), void* context, int threads) {
    std::unique_lock<std::mutex> runLock(runMutex_);  // one job at a time
    Start(threads - 1);
    uint32_t job;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      job = ++job_;
      work_ = work;
      context_ = context;
      bands_ = bands;
      finished_.store(0, std::memory_order_relaxed);
      claim_.store(static_cast<uint64_t>(job) << 32, std::memory_order_release);
    }
    wake_.notify_all();
    RunBands(job, bands, work, context);
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [&] { return finished_.load(std::memory_order_acquire) == bands; });
  }

 private:
  void Start(int workers) {
    while (static_cast<int>(threads_.size()) < workers) threads_.emplace_back([this] { WorkerLoop(); });
  }

  // Claims and runs bands of `job` until none is left.
  void RunBands(uint32_t job, int bands, void (*work)(void*, int), void* context) {
    for (;;) {
      uint64_t seen = claim_.load(std::memory_order_acquire);
      int band;
      do {
        if (static_cast<uint32_t>(seen >> 32) != job) return;
        band = static_cast<int>(seen & 0xFFFFFFFFu);
        if (band >= bands) return;
      } while (!claim_.compare_exchange_weak(seen, seen + 1, std::memory_order_acq_rel));
      insideBand = true;
      work(context, band);
      insideBand = false;
      if (finished_.fetch_add(1, std::memory_order_acq_rel) + 1 == bands) {
        std::lock_guard<std::mutex> lock(mutex_);
        done_.notify_all();
      }
    }
  }

  void WorkerLoop() {
    uint32_t seenJob = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return stopping_ || job_ != seenJob; });
      if (stopping_) return;
      seenJob = job_;
      const int bands = bands_;
      void (*work)(void*, int) = work_;
      void* context = context_;
      lock.unlock();
      RunBands(seenJob, bands, work, context);
      lock.lock();
    }
  }

  std::mutex runMutex_;
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::vector<std::thread> threads_;
  bool stopping_ = false;
  uint32_t job_ = 0;
  void (*work_)(void*, int) = nullptr;
  void* context_ = nullptr;
  int bands_ = 0;
  std::atomic<uint64_t> claim_{0};
  std::atomic<int> finished_{0};
};

BandPool& Pool() {
  static BandPool pool;
  return pool;
}

}  // namespace

int RowBandThreads() {
  const int limit = threadLimit.load(std::memory_order_relaxed);
  return limit > 0 ? std::min(limit, MachineThreads()) : MachineThreads();
}

void LimitRowBandThreads(int threads) { threadLimit.store(std::max(threads, 0), std::memory_order_relaxed); }

void RunRowBands(int bands, void (*work)(void* context, int band), void* context) {
  if (bands <= 0) return;
  const int threads = RowBandThreads();
  if (threads <= 1 || bands == 1 || insideBand) {
    for (int band = 0; band < bands; ++band) work(context, band);
    return;
  }
  Pool().Run(bands, work, context, threads);
}
