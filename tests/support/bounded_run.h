// A headless run fed a file that claims far more than it holds: limited to
// 1.5 GB of address space, it must finish quickly instead of taking the claim.
#pragma once

#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/headless_run.h"

namespace test_support {

// Under the address or the thread checker, whose shadow memory needs more
// than the address-space limit of a bounded run.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kUnderSanitizerShadow = true;
#else
inline constexpr bool kUnderSanitizerShadow = false;
#endif

// `within`: how long the run may take outside sanitizers, far more than it
// needs on an idle machine.
inline HeadlessResult RunBounded(const std::string& gameFolder, HeadlessOptions options,
                                 std::chrono::seconds within = std::chrono::seconds(3)) {
  if (!kUnderSanitizerShadow) options.addressSpaceLimit = 1500000LL * 1024;
  const auto start = std::chrono::steady_clock::now();
  HeadlessResult result = RunHeadless(gameFolder, options);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  if (!kUnderSanitizerShadow) {
    EXPECT_LT(elapsed, within) << "far less when the machine is idle";
  }
  return result;
}

}  // namespace test_support
