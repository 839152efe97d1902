// Saves as a player keeps them: a game saved in one run and loaded in the
// next shows the same picture and variables, damaged or cut files, files a
// full disk refuses, the slot queries, and the independent reading of the
// bytes the engine wrote.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "tests/graphics/bmp_fixture.h"
#include "tests/persist/save_layout_reader.h"
#include "tests/support/bounded_run.h"
#include "tests/support/game_folder.h"
#include "tests/support/headless_run.h"
#include "tests/support/script_text.h"

namespace {

using test_support::GameFolder;
using test_support::HeadlessOptions;
using test_support::HeadlessResult;

constexpr const char* kBrokenSaveData = "セーブデータが壊れています。";

// Run 1 plays the scene and saves inside *sub at its save point (the
// saveoff statement); a run that finds slot 1 loads it at once, so its
// scene, variables and call stack can only come from the file. %301 marks
// a load that did not happen; *onload counts the loads in %8 and returns to
// the loaded position. A load whose position reads as (0, 0) starts
// at the first line, before the define block.
const char* const kSaveLoadScript =
    "mov %7,1 : goto *cutresume\n"
    "*define\n"
    "dim ?0[2]\n"
    "loadgosub *onload\n"
    "game\n"
    "*start\n"
    "savefileexist %9,1\n"
    "if %9==1 loadgame 1 : mov %301,7\n"
    "bg \"sky.bmp\",1\n"
    "lsp 5,\":c;blue.bmp\",100,50\n"
    "mov %1,41 : mov $2,\"kept\" : mov ?0[1],13\n"
    "gosub *sub\n"
    "end\n"
    "*sub\n"
    "saveoff\n"
    "lsp 6,\":c;red.bmp\",300,50\n"
    "print 1\n"
    "mov %1,99\n"
    "savegame 1\n"
    "mov %3,%1+1 : mov %4,?0[1]\n"
    "return\n"
    "*cutresume\n"
    "end\n"
    "*onload\n"
    "mov %8,%8+1\n"
    "return\n";

HeadlessResult Play(const GameFolder& game, long maxMs = 5000, bool screenshot = true) {
  HeadlessOptions options;
  options.maxMs = maxMs;
  options.screenshot = screenshot;
  return test_support::RunHeadless(game.Path(), options);
}

// Without the load routine: a load at (0, 0) cannot push offset 0, which the
// call stack reads as a loop frame.
void WriteScene(const GameFolder& game, bool loadRoutine = true) {
  std::string script = kSaveLoadScript;
  if (!loadRoutine) script.replace(script.find("loadgosub *onload"), 17, ";");
  game.Write("0.txt", test_support::ShiftJisScript(script));
  game.Write("sky.bmp", bmp_fixture::Solid(640, 480, 0x3366CC));
  game.Write("blue.bmp", bmp_fixture::Solid(40, 30, bmp_fixture::kBlue));
  game.Write("red.bmp", bmp_fixture::Solid(20, 20, bmp_fixture::kRed));
}

int LineOf(const std::string& script, const std::string& text) {
  const size_t at = script.find(text);
  int lines = 0;
  for (size_t i = 0; i < at; ++i) lines += script[i] == '\n';
  return lines;
}

void ExpectSameScene(const HeadlessResult& first, const HeadlessResult& second) {
  ASSERT_EQ(second.exitStatus, 0) << second.output << (second.boxes.empty() ? "" : second.boxes[0].text);
  EXPECT_TRUE(second.screenshot.pixels == first.screenshot.pixels);
  auto loaded = second.variables;
  EXPECT_EQ(loaded["%8"], "1");  // the load routine ran once
  loaded.erase("%8");
  EXPECT_EQ(loaded, first.variables);
}

TEST(SaveGameEndToEndTest, SecondRunLoadsTheSaveAndShowsTheSameGame) {
  GameFolder game;
  WriteScene(game);
  game.Write("save1.ss", "stale");
  const HeadlessResult first = Play(game);
  ASSERT_EQ(first.exitStatus, 0) << first.output;
  EXPECT_EQ(first.Variable("%1"), "99");
  EXPECT_EQ(first.Variable("%4"), "13");
  EXPECT_EQ(first.screenshot.RgbAt(110, 60), bmp_fixture::kBlue);
  EXPECT_EQ(first.screenshot.RgbAt(305, 55), bmp_fixture::kRed);
  // The background was no copy of the screen, so no picture goes with the slot.
  EXPECT_FALSE(game.Exists("save1.ss"));

  const HeadlessResult second = Play(game);
  EXPECT_EQ(second.Variable("%301"), "0");
  ExpectSameScene(first, second);
}

// A background of another size than the screen comes back from a load as
// `bg` showed it, centred on black, whatever the screen showed before the
// load (here a red picture). %250 lies above the global border, so the load
// keeps it: it marks the second run. The pictures come from ImageMagick.
TEST(SaveGameEndToEndTest, AnOffSizeBackgroundLoadsCentredOnBlack) {
  GameFolder game;
  const std::string images = "cd '" + game.Path() +
                             "' && convert -size 321x241 xc:'#0000ff' -fill '#00ff00' -draw 'point 0,0'"
                             " -type truecolor BMP3:off.bmp"
                             " && convert -size 640x480 xc:'#ff0000' -type truecolor BMP3:red.bmp";
  ASSERT_EQ(std::system(images.c_str()), 0) << images;
  game.Write("0.txt", test_support::ShiftJisScript("*define\n"
                                                   "game\n"
                                                   "*start\n"
                                                   "savefileexist %250,1\n"
                                                   "if %250==1 bg \"red.bmp\",1 : loadgame 1\n"
                                                   "bg \"off.bmp\",1\n"
                                                   "savegame 1\n"
                                                   "end\n"));
  const HeadlessResult saved = Play(game);
  ASSERT_EQ(saved.exitStatus, 0) << saved.output;
  // Centred at (640 / 2 - 321 / 2, 480 / 2 - 241 / 2) = (160, 120).
  EXPECT_EQ(saved.screenshot.RgbAt(160, 120), bmp_fixture::kGreen);
  EXPECT_EQ(saved.screenshot.RgbAt(480, 360), bmp_fixture::kBlue);
  for (const auto& [x, y] : {std::pair{159, 120}, {160, 119}, {481, 360}, {480, 361}, {0, 0}, {639, 479}})
    EXPECT_EQ(saved.screenshot.RgbAt(x, y), bmp_fixture::kBlack) << x << "," << y;

  const HeadlessResult loaded = Play(game);
  ASSERT_EQ(loaded.exitStatus, 0) << loaded.output;
  EXPECT_EQ(loaded.Variable("%250"), "1");
  EXPECT_TRUE(loaded.screenshot.pixels == saved.screenshot.pixels);
}

TEST(SaveGameEndToEndTest, AnIndependentReaderFindsTheSavePointInTheLayout) {
  GameFolder game;
  WriteScene(game);
  ASSERT_EQ(Play(game, 5000, false).exitStatus, 0);
  const save_layout::SaveFile f = save_layout::Parse(game.Read("save1.dat"), 200, 3);
  EXPECT_EQ(f.version, 1);
  EXPECT_EQ(f.backgroundName, "sky.bmp");
  EXPECT_EQ(f.sprites[5].spec, ":c;blue.bmp");
  EXPECT_EQ(f.sprites[5].x, 100);
  EXPECT_EQ(f.sprites[5].y, 50);
  EXPECT_EQ(f.sprites[5].visible, 1);
  // Sprite 6 and %1 = 99 came after the save point.
  EXPECT_EQ(f.sprites[6].spec, "");
  EXPECT_EQ(f.numVars[1], 41);
  EXPECT_EQ(f.strVars[2], "kept");
  EXPECT_EQ(f.arrayElements, (std::vector<int32_t>{0, 13, 0}));
  ASSERT_EQ(f.callStack.size(), 1u);
  EXPECT_EQ(f.line, LineOf(kSaveLoadScript, "saveoff"));
  EXPECT_EQ(f.colons, 0);
  EXPECT_TRUE(f.pages.empty());
  EXPECT_TRUE(f.trailer.empty());
  // The empty block's 35,952 bytes, the three names' bytes, one stack entry
  // and three array elements.
  EXPECT_EQ(f.blockSize, 35952u + 7 + 11 + 4 + 4 + 3 * 4);
}

std::string WithInt(std::string bytes, size_t offset, int32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>((static_cast<uint32_t>(value) >> (8 * i)) & 0xFF);
  return bytes;
}

TEST(SaveGameEndToEndTest, DamagedSavesAreRefusedWithTheMessageAndKeptAsTheyAre) {
  GameFolder game;
  WriteScene(game);
  ASSERT_EQ(Play(game, 5000, false).exitStatus, 0);
  const std::string good = game.Read("save1.dat");
  const save_layout::SaveFile f = save_layout::Parse(good, 200, 3);
  const size_t stackEntry = f.callStackOffset + 4;
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"call-stack depth above 1000", WithInt(good, f.callStackOffset, 5000)},
      {"negative call-stack depth", WithInt(good, f.callStackOffset, -1)},
      {"return offset beyond the script", WithInt(good, stackEntry, 0x7FFFFFFF)},
      {"loop frame without its entries", WithInt(good, stackEntry, -3)},
      {"page count beyond the file", WithInt(good, f.pageCountOffset, 0x10000000)},
      {"line beyond the script", WithInt(good, f.positionOffset, 100000)},
      {"colons beyond the line", WithInt(good, f.positionOffset + 4, 50)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    game.Write("save1.dat", c.bytes);
    const HeadlessResult result = Play(game, 5000, false);
    EXPECT_EQ(result.exitStatus, 1) << result.output;
    ASSERT_EQ(result.boxes.size(), 1u) << result.output;
    EXPECT_EQ(result.boxes[0].caption, "エラー");
    EXPECT_EQ(result.boxes[0].text.substr(0, std::string(kBrokenSaveData).size()), kBrokenSaveData);
    EXPECT_TRUE(game.Read("save1.dat") == c.bytes);
  }
}

// A save grown to a sparse 3 GiB once took 4 GB to load. It now loads as
// the save it starts with, at once and in 1.5 GB of address space.
TEST(SaveGameEndToEndTest, ASaveGrownFarBeyondItsLayoutLoadsAsItsFirstPart) {
  GameFolder game;
  WriteScene(game);
  const HeadlessResult first = Play(game);
  ASSERT_EQ(first.exitStatus, 0) << first.output;
  std::filesystem::resize_file(game.PathOf("save1.dat"), std::uintmax_t{3} << 30);
  HeadlessOptions options;
  options.maxMs = 5000;
  const HeadlessResult second = test_support::RunBounded(game.Path(), options);
  EXPECT_EQ(second.Variable("%301"), "0");
  ExpectSameScene(first, second);
}

TEST(SaveGameEndToEndTest, ASaveCutInsideTheSpriteListLoadsTheRestAsZeros) {
  GameFolder game;
  WriteScene(game, false);
  const HeadlessResult first = Play(game);
  ASSERT_EQ(first.exitStatus, 0);
  // Item 10 starts at byte 176; sprite 5's spec holds 11 bytes, so this cut
  // falls inside sprite 20's fields.
  const size_t cut = 176 + 20 * 21 + 11 + 7;
  game.Write("save1.dat", game.Read("save1.dat").substr(0, cut));
  const HeadlessResult second = Play(game);
  ASSERT_EQ(second.exitStatus, 0) << second.output << (second.boxes.empty() ? "" : second.boxes[0].text);
  // The position reads as (0, 0): the first line runs; the variables are 0.
  EXPECT_EQ(second.Variable("%7"), "1");
  EXPECT_EQ(second.Variable("%1"), "0");
  EXPECT_EQ(second.Variable("$2"), "");
  EXPECT_EQ(second.Variable("%301"), "0");
  // Background and sprite 5 lie before the cut; sprite 6 was never saved.
  EXPECT_EQ(second.screenshot.RgbAt(110, 60), bmp_fixture::kBlue);
  EXPECT_EQ(second.screenshot.RgbAt(305, 55), 0x3366CCu);
}

// The child inherits the limit: every file above it fails to write, as on a
// full disk.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    previous_ = signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, previous_);
  }

 private:
  rlimit saved_{};
  sighandler_t previous_;
};

TEST(SaveGameEndToEndTest, ASaveTheDiskRefusesKeepsTheOldSlotAndReportsFailure) {
  GameFolder game;
  game.Write("0.txt", test_support::ShiftJisScript(
                          "*define\ngame\n*start\nmov %1,5\nsavegame 2\ngetret %2\nmov %3,4\nend\n"));
  ASSERT_EQ(Play(game, 5000, false).exitStatus, 0);
  const std::string old = game.Read("save2.dat");
  HeadlessResult refused;
  {
    FileSizeLimit limit(20000);
    refused = Play(game, 5000, false);
  }
  EXPECT_EQ(refused.exitStatus, 0) << refused.output;
  EXPECT_EQ(refused.Variable("%2"), "1");
  EXPECT_TRUE(game.Read("save2.dat") == old);
  for (const auto& entry : std::filesystem::directory_iterator(game.Path())) {
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
  }
}

}  // namespace
