// Starting a movie with a long soundtrack (MoviePlayer in a hidden headless
// window): 2 s, 20 s and 150 s of 160x120 H.264 with stereo AAC, each beside
// its silent twin (the same picture stream copied without sound) in the same
// run, and FFmpeg's own tool decoding the file's first picture as the anchor.
// Reported, min and median of the iterations: the time from opening to the
// first picture drawn with sound ("sound_ms_*") and without ("silent_ms_*"),
// their difference per iteration ("gap_ms_*", target <= 50 for 150 s), the
// anchor's whole process ("ffmpeg_ms_*"), and the peak resident memory the
// start and the first second of playing added ("sound_peak_mb",
// "silent_peak_mb").
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/process_memory.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/movie_player.h"
#include "tests/support/hidden_main_window.h"

namespace {

using bench_support::StatusBytes;

constexpr uint32_t kFrameMs = 40;
constexpr uint32_t kPlayedMs = 1000;

// Made once by FFmpeg's command-line tool: a moving test picture and a
// chord with noise (so both encoders have work), and the same file with
// its picture stream copied and no sound.
std::string MovieFile(int seconds, bool sound) {
  const auto folder = std::filesystem::temp_directory_path() / "ombrel-bench-movie-start";
  std::filesystem::create_directories(folder);
  const std::string stem = (folder / ("movie-" + std::to_string(seconds))).string();
  const std::string withSound = stem + ".mp4", silent = stem + "-silent.mp4";
  const std::string d = std::to_string(seconds);
  if (!std::filesystem::exists(withSound)) {
    const std::string command = "ffmpeg -v error -y -f lavfi -i testsrc2=s=160x120:r=25:d=" + d +
                                " -f lavfi -i 'sine=f=220:d=" + d + "' -f lavfi -i 'anoisesrc=d=" + d +
                                ":a=0.1' -filter_complex '[1][2]amix=inputs=2,aformat=channel_layouts=stereo[a]' "
                                "-map 0:v -map '[a]' -c:v libx264 -pix_fmt yuv420p -c:a aac -b:a 96k -ar 44100 '" +
                                withSound + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return {};
  }
  if (!sound && !std::filesystem::exists(silent)) {
    const std::string command =
        "ffmpeg -v error -y -i '" + withSound + "' -map 0:v -c:v copy -an '" + silent + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return {};
  }
  return sound ? withSound : silent;
}

double MsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

struct Start {
  double firstMs = -1;  // -1: the movie did not open
  double peakBytes = 0;
};

// Opens the movie, draws its first picture, then plays a second of it on
// the virtual clock.
Start StartMovie(const std::string& file) {
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from here
  const double before = StatusBytes("VmRSS:");
  Start result;
  const auto start = std::chrono::steady_clock::now();
  std::string error;
  auto player = platform::movie::MoviePlayer::Open(std::fopen(file.c_str(), "rb"), &error);
  if (!player) return result;
  player->SetWindow(mainWindow->window, 0, 0, 160, 120);
  player->Run();  // draws the picture of 0 ms
  result.firstMs = MsSince(start);
  for (uint32_t ms = 0; ms < kPlayedMs; ms += kFrameMs) {
    platform::Sleep(kFrameMs);
    player->Service();
  }
  result.peakBytes = StatusBytes("VmHWM:") - before;
  return result;
}

// FFmpeg's tool from its start to its first picture decoded, whole process.
double FfmpegFirstPictureMs(const std::string& file) {
  const std::string command = "ffmpeg -v error -nostdin -i '" + file + "' -map 0:v:0 -frames:v 1 -f null - >/dev/null 2>&1";
  const auto start = std::chrono::steady_clock::now();
  if (std::system(command.c_str()) != 0) return -1;
  return MsSince(start);
}

void Report(benchmark::State& state, const std::string& name, std::vector<double> values) {
  if (values.empty()) return;
  std::sort(values.begin(), values.end());
  state.counters[name + "_min"] = values.front();
  state.counters[name + "_median"] = values[values.size() / 2];
}

void BM_MovieStart(benchmark::State& state) {
  const int seconds = static_cast<int>(state.range(0));
  const std::string sound = MovieFile(seconds, true), silent = MovieFile(seconds, false);
  if (sound.empty() || silent.empty()) {
    state.SkipWithError("needs FFmpeg's command-line tool with libx264");
    return;
  }
  test_support::OpenHiddenMainWindow(640, 480);
  platform::audio::OpenOutput();
  // The first start loads FFmpeg's codecs and grows the heap: not counted.
  StartMovie(silent);
  StartMovie(sound);
  std::vector<double> soundMs, silentMs, gapMs, ffmpegMs;
  double soundPeak = 0, silentPeak = 0;
  for (auto _ : state) {
    const Start quiet = StartMovie(silent);
    const Start loud = StartMovie(sound);
    const double anchor = FfmpegFirstPictureMs(sound);
    if (quiet.firstMs < 0 || loud.firstMs < 0 || anchor < 0) {
      state.SkipWithError("the movie or FFmpeg's tool did not start");
      break;
    }
    soundMs.push_back(loud.firstMs);
    silentMs.push_back(quiet.firstMs);
    gapMs.push_back(loud.firstMs - quiet.firstMs);
    ffmpegMs.push_back(anchor);
    soundPeak = std::max(soundPeak, loud.peakBytes);
    silentPeak = std::max(silentPeak, quiet.peakBytes);
  }
  // The benchmarks after this one run without sound, as they started.
  platform::audio::CloseOutput();
  Report(state, "sound_ms", soundMs);
  Report(state, "silent_ms", silentMs);
  Report(state, "gap_ms", gapMs);
  Report(state, "ffmpeg_ms", ffmpegMs);
  state.counters["sound_peak_mb"] = soundPeak / (1024 * 1024);
  state.counters["silent_peak_mb"] = silentPeak / (1024 * 1024);
}

BENCHMARK(BM_MovieStart)->Arg(2)->Arg(20)->Arg(150)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace
