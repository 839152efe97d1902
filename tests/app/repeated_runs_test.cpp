// A headless run repeats exactly however busy the machine is: the same game
// and events give byte-identical transcripts (every "ms" included), pictures
// and sound, run after run, with every core kept busy beside them.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/build_paths.h"
#include "tests/support/game_folder.h"
#include "tests/support/headless_run.h"
#include "tests/support/script_text.h"

namespace {

namespace fs = std::filesystem;
using test_support::GameFolder;

// Ten runs of each game; the sanitised builds, many times slower, ask for
// fewer through OMBREL_REPEATED_RUNS.
int Runs() {
  const char* runs = std::getenv("OMBREL_REPEATED_RUNS");
  return runs && std::atoi(runs) >= 2 ? std::atoi(runs) : 10;
}

// One spinning thread per core until the test ends, and never longer than a
// few minutes should the test be stopped on its way.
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

 private:
  std::atomic<bool> stop_{false};
  std::vector<std::thread> spinners_;
};

struct Game {
  const char* name;
  // Fills a fresh game folder and gives the events file's text.
  std::string (*make)(const GameFolder& game);
  long maxMs;
};

void PrintTo(const Game& game, std::ostream* os) { *os << game.name; }

std::string ThreeLines(const GameFolder& game) {
  game.Write("0.txt", test_support::ShiftJisScript(
                          "*define\ngame\n*start\nbg #101828,10,600\nprint 90,500\nテストです。@\nend\n"));
  return "next click\n";
}

// A fresh copy each run: the demo keeps its settings in its own folder.
std::string Demo(const GameFolder& game) {
  const fs::path demo = fs::path(test_support::SourceDir()) / "demo";
  for (const auto& entry : fs::recursive_directory_iterator(demo))
    if (entry.is_regular_file())
      game.Write(entry.path().lexically_relative(demo).string(), test_support::ReadHostFile(entry.path().string()));
  return test_support::ReadHostFile((demo / "play.events").string());
}

// The events with each shot's file moved into `folder`.
std::string ShotsInto(const std::string& events, const std::string& folder) {
  std::istringstream in(events);
  std::string out, line;
  while (std::getline(in, line)) {
    const size_t shot = line.find(" shot ");
    if (!line.empty() && line[0] != '#' && shot != std::string::npos)
      line = line.substr(0, shot + 6) + folder + "/" + fs::path(line.substr(shot + 6)).filename().string();
    out += line + "\n";
  }
  return out;
}

// Every file a run wrote, by name: the transcript, the shots, the last
// picture and the sound.
std::map<std::string, std::string> PlayOnce(const Game& g) {
  GameFolder game, out;
  test_support::HeadlessOptions options;
  options.events = ShotsInto(g.make(game), out.Path());
  options.maxMs = g.maxMs;
  options.screenshot = false;
  options.extraArguments = {"--transcript", out.PathOf("transcript.jsonl"), "--screenshot", out.PathOf("exit.bmp"),
                            "--audio-out", out.PathOf("audio.wav")};
  const test_support::HeadlessResult r = test_support::RunHeadless(game.Path(), options);
  std::map<std::string, std::string> files{{"exit status", std::to_string(r.exitStatus)}};
  for (const auto& entry : fs::directory_iterator(out.Path()))
    files[entry.path().filename().string()] = test_support::ReadHostFile(entry.path().string());
  return files;
}

class RepeatedRunsTest : public ::testing::TestWithParam<Game> {};

TEST_P(RepeatedRunsTest, GiveTheSameFilesOnABusyMachine) {
  BusyCores busy;
  const auto first = PlayOnce(GetParam());
  ASSERT_EQ(first.at("exit status"), "0");
  ASSERT_FALSE(first.at("transcript.jsonl").empty());
  ASSERT_GT(first.at("audio.wav").size(), 44u);
  for (int run = 2; run <= Runs(); ++run) {
    const auto again = PlayOnce(GetParam());
    for (const auto& [name, bytes] : first) {
      SCOPED_TRACE("run " + std::to_string(run) + ", " + name);
      ASSERT_TRUE(again.count(name));
      if (name == "transcript.jsonl") EXPECT_EQ(again.at(name), bytes);
      else EXPECT_TRUE(again.at(name) == bytes) << "the bytes differ";
    }
    EXPECT_EQ(again.size(), first.size());
  }
}

INSTANTIATE_TEST_SUITE_P(Games, RepeatedRunsTest,
                         ::testing::Values(Game{"ThreeLines", ThreeLines, 10000}, Game{"Demo", Demo, 120000}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
