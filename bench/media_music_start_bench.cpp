// Starting five minutes of music with `bgm` (MusicPlayer::PlayBgm in a
// hidden headless window): an Ogg Vorbis file through the Ogg player and an
// MP3 of the same sound through the music stream, in the same run. Reported
// for each: the time from the command to the first sounding output frame
// ("first_ms_min", "first_ms_median", target for Ogg <= 50 and <= 2x the
// MP3's) and the peak resident memory the start and its first second of
// playing added ("peak_rss_mb", target for Ogg <= 2x the MP3's).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/process_memory.h"
#include "media/music.h"
#include "media/ogg_player.h"
#include "media/sound_channels.h"
#include "media/sound_settings.h"
#include "platform/audio.h"
#include "tests/support/hidden_main_window.h"

namespace {

using bench_support::StatusBytes;

constexpr size_t kPullFrames = 512;

// Made once by FFmpeg's tool into a folder of their own (the game folder of
// the run): a chord of a tone and noise (so the encoders have work), five
// minutes, stereo.
std::string TrackFile(const std::string& extension) {
  const auto folder = std::filesystem::temp_directory_path() / "ombrel-bench-tracks";
  std::filesystem::create_directories(folder);
  const std::string file = (folder / ("track." + extension)).string();
  if (std::filesystem::exists(file)) return file;
  const std::string command =
      "ffmpeg -v error -y -f lavfi -i 'sine=f=220:d=300' -f lavfi -i 'anoisesrc=d=300:a=0.1' "
      "-filter_complex amix=inputs=2 -ac 2 -ar 44100 -b:a 192k '" + file + "' >/dev/null 2>&1";
  return std::system(command.c_str()) == 0 ? file : std::string();
}

// Pulls the mixer until a frame sounds; false when a second stays silent.
bool PullToFirstSound() {
  int16_t out[kPullFrames * 2];
  for (size_t pulled = 0; pulled < platform::audio::kOutputRate; pulled += kPullFrames) {
    platform::audio::MixOutput(out, kPullFrames);
    if (std::any_of(out, out + kPullFrames * 2, [](int16_t s) { return s != 0; })) return true;
  }
  return false;
}

void StartTrack(benchmark::State& state, const std::string& extension) {
  const std::string file = TrackFile(extension);
  if (file.empty()) {
    state.SkipWithError("needs FFmpeg's command-line tool");
    return;
  }
  test_support::OpenHiddenMainWindow(640, 480);
  if (!soundChannels.InitDirectSound()) {
    state.SkipWithError("no audio output");
    return;
  }
  soundSettings.oggPlayerLoaded = 1;
  ogg_player::Initialize();
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(std::filesystem::path(file).parent_path());
  const std::string name = std::filesystem::path(file).filename().string();
  std::vector<double> firsts;
  double peak = 0;
  for (auto _ : state) {
    musicPlayer.StopBgm();
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from here
    const double before = StatusBytes("VmRSS:");
    const auto start = std::chrono::steady_clock::now();
    musicPlayer.PlayBgm(name, 1, 0.0, 0);
    if (!PullToFirstSound()) {
      state.SkipWithError("the music never sounded");
      break;
    }
    firsts.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    std::vector<int16_t> second(platform::audio::kOutputRate * 2);
    platform::audio::MixOutput(second.data(), platform::audio::kOutputRate);
    peak = std::max(peak, StatusBytes("VmHWM:") - before);
  }
  musicPlayer.StopBgm();
  ogg_player::Finalize();
  soundSettings.oggPlayerLoaded = 0;
  std::filesystem::current_path(previous);
  if (firsts.empty()) return;
  std::sort(firsts.begin(), firsts.end());
  state.counters["first_ms_min"] = firsts.front();
  state.counters["first_ms_median"] = firsts[firsts.size() / 2];
  state.counters["peak_rss_mb"] = peak / (1024 * 1024);
}

void BM_MusicStartMp3(benchmark::State& state) { StartTrack(state, "mp3"); }
void BM_MusicStartOgg(benchmark::State& state) { StartTrack(state, "ogg"); }

BENCHMARK(BM_MusicStartMp3)->Unit(benchmark::kMillisecond)->Iterations(9)->UseRealTime();
BENCHMARK(BM_MusicStartOgg)->Unit(benchmark::kMillisecond)->Iterations(9)->UseRealTime();

}  // namespace
