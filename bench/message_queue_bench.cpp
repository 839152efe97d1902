// Cost of one posted message through the queue: post, then peek with removal.
#include <benchmark/benchmark.h>

#include "platform/messages.h"
#include "platform/window.h"

namespace {

// A window procedure that handles nothing: the benchmark only needs a window to post to.
platform::LResult Ignore(platform::WindowHandle, uint32_t, platform::WParam, platform::LParam) { return 0; }

void PostAndPeek(benchmark::State& state) {
  platform::WindowSpec spec;
  spec.procedure = Ignore;
  platform::WindowHandle window = platform::CreateWindow(spec);
  platform::Message m;
  // Drains anything already queued, so each timed peek takes back the message just posted.
  while (platform::PeekMessage(&m, nullptr, 0, 0, platform::PM_REMOVE)) {
  }
  for (auto _ : state) {
    platform::PostMessage(window, platform::WM_USER, 1, 2);
    // PM_REMOVE takes the message off, so the queue holds at most one message per pass instead of
    // growing with the iteration count.
    bool got = platform::PeekMessage(&m, nullptr, 0, 0, platform::PM_REMOVE);
    benchmark::DoNotOptimize(got);
  }
  platform::DestroyWindow(window);
}

BENCHMARK(PostAndPeek);

}  // namespace
