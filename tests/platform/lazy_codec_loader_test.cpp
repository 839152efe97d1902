// The codec entry points reach the libraries with the caller's arguments and
// results, on the call that opens them and on the calls after it.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

extern "C" {
#include <libavutil/error.h>
#include <libavutil/samplefmt.h>
}

TEST(LazyCodecLoaderTest, ThreadsCallingAtOnceAllGetTheLibrarysAnswers) {
  // CTest runs the case in a process of its own, where these are the first
  // calls into the codecs: the threads meet the opening of the libraries.
  std::atomic<int> rightAnswers{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&rightAnswers] {
      for (int round = 0; round < 2; ++round) {
        char text[64] = {};
        const bool right = av_get_packed_sample_fmt(AV_SAMPLE_FMT_FLTP) == AV_SAMPLE_FMT_FLT &&
                           av_sample_fmt_is_planar(AV_SAMPLE_FMT_S16P) == 1 &&
                           av_strerror(AVERROR(ENOMEM), text, sizeof text) == 0 && std::strlen(text) > 0;
        if (right) ++rightAnswers;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(rightAnswers.load(), 16);
}
