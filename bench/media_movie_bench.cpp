// Playing a 640x480 30 fps movie (H.264 and MPEG-1, with sound) through the
// movie player into a hidden headless window: the pictures are decoded,
// scaled and presented as the virtual clock reaches them. Reported: the
// share of one core the playing takes ("core_share": CPU seconds of the
// window thread per second of movie, real time needs <= 1), the worst time
// one picture's service took ("worst_frame_ms", a 30 fps movie has 33 ms)
// and the opening ("open_ms"; bench/media_movie_start_bench.cpp times the
// start against the same movie without sound).
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/movie_player.h"
#include "tests/support/hidden_main_window.h"

namespace {

constexpr double kMovieSeconds = 2.0;
constexpr uint32_t kFrameMs = 33;

// Made once by FFmpeg's command-line tool: a moving test picture with noise
// (so the encoder has work) and a tone.
std::string MovieFile(const std::string& name, const std::string& codecs) {
  const std::string file = (std::filesystem::temp_directory_path() / ("ombrel-bench-" + name)).string();
  if (std::filesystem::exists(file)) return file;
  const std::string command =
      "ffmpeg -v error -y -f lavfi -i testsrc2=s=640x480:r=30:d=" + std::to_string(kMovieSeconds) +
      ",noise=alls=20:allf=t -f lavfi -i sine=frequency=440:duration=" + std::to_string(kMovieSeconds) + " " +
      codecs + " '" + file + "' >/dev/null 2>&1";
  return std::system(command.c_str()) == 0 ? file : std::string();
}

double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void PlayMovie(benchmark::State& state, const std::string& file) {
  if (file.empty()) {
    state.SkipWithError("needs FFmpeg's command-line tool");
    return;
  }
  // The one hidden window of the benchmark binary: the text benchmarks after
  // this one draw 800x600 pages in it; the movie takes a 640x480 part.
  test_support::OpenHiddenMainWindow(800, 600);
  platform::audio::OpenOutput();
  double busy = 0, worst = 0, opening = 0, played = 0;
  for (auto _ : state) {
    const double openStart = ThreadSeconds();
    std::string error;
    auto player = platform::movie::MoviePlayer::Open(std::fopen(file.c_str(), "rb"), &error);
    opening += ThreadSeconds() - openStart;
    if (!player) {
      platform::audio::CloseOutput();
      state.SkipWithError(error.c_str());
      return;
    }
    player->SetWindow(mainWindow->window, 0, 0, 640, 480);
    const uint32_t started = platform::TimeGetTime();
    player->Run();
    for (;;) {
      platform::Sleep(kFrameMs);  // the virtual clock: no real waiting
      const double start = ThreadSeconds();
      const auto event = player->GetEvent(0);
      const double spent = ThreadSeconds() - start;
      busy += spent;
      worst = std::max(worst, spent);
      if (event != platform::movie::Event::kNone) break;
    }
    played += (platform::TimeGetTime() - started) / 1000.0;
  }
  // The benchmarks after this one run without sound, as they started.
  platform::audio::CloseOutput();
  state.counters["core_share"] = played > 0 ? busy / played : 0;
  state.counters["worst_frame_ms"] = worst * 1000;
  state.counters["open_ms"] = state.iterations() ? opening * 1000 / static_cast<double>(state.iterations()) : 0;
}

void BM_MoviePlayH264(benchmark::State& state) {
  static const std::string file = MovieFile("movie-h264.mp4", "-c:v libx264 -pix_fmt yuv420p -c:a aac");
  PlayMovie(state, file);
}

void BM_MoviePlayMpeg1(benchmark::State& state) {
  static const std::string file = MovieFile("movie-mpeg1.mpg", "-c:v mpeg1video -b:v 4M -c:a mp2");
  PlayMovie(state, file);
}

BENCHMARK(BM_MoviePlayH264)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MoviePlayMpeg1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
