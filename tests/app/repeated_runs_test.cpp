// A headless run repeats exactly however busy the machine is: the same game
// and events give byte-identical transcripts (every "ms" included), pictures
// and sound, run after run, with every core kept busy beside them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/build_paths.h"
#include "tests/support/busy_cores.h"
#include "tests/support/fixture_game.h"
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

struct Game {
  const char* name;
  // Fills a fresh game folder and gives the events file's text, its shots
  // written into the folder `shots`.
  std::string (*make)(const GameFolder& game, const std::string& shots);
  long maxMs;
};

void PrintTo(const Game& game, std::ostream* os) { *os << game.name; }

std::string ThreeLines(const GameFolder& game, const std::string&) {
  game.Write("0.txt", test_support::ShiftJisScript(
                          "*define\ngame\n*start\nbg #101828,10,600\nprint 90,500\nテストです。@\nend\n"));
  return "next click\n";
}

// A fresh copy each run: the demo keeps its settings in its own folder.
std::string Demo(const GameFolder& game, const std::string& shots) {
  test_support::CopyDemoGame(game);
  return test_support::DemoEventsWithShotsIn(shots);
}

// Every file a run wrote, by name: the transcript, the shots, the last
// picture and the sound.
std::map<std::string, std::string> PlayOnce(const Game& g) {
  GameFolder game, out;
  test_support::HeadlessOptions options;
  options.events = g.make(game, out.Path());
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
  test_support::BusyCores busy;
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
