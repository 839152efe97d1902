// Transitions as a player sees them: how long effects take on the virtual
// clock, the picture in the middle of a fade, masks, the mosaic, effect
// plug-ins and the effect errors with their line.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <utility>

#include <gtest/gtest.h>

#include "tests/graphics/bmp_fixture.h"
#include "tests/plugins/test_plugins.h"
#include "tests/support/game_folder.h"
#include "tests/support/game_script.h"
#include "tests/support/headless_run.h"
#include "tests/support/row_name.h"
#include "tests/support/script_text.h"

namespace {

using bmp_fixture::kBlack;
using bmp_fixture::kWhite;
using bmp_fixture::kRed;
using bmp_fixture::kGreen;
using bmp_fixture::kBlue;
using bmp_fixture::Files;
using game_script::ExpectError;
using game_script::Game;
using test_support::GameFolder;
using test_support::HeadlessOptions;
using test_support::HeadlessResult;
using bmp_fixture::Bmp;

struct GameRun {
  std::string script;
  Files files;
  long maxMs = 20000;
  std::string events;
  bool withEffectPlugin = false;
};

GameRun Script(std::string script, Files files = {}) {
  GameRun run;
  run.script = std::move(script);
  run.files = std::move(files);
  return run;
}

struct Played {
  HeadlessResult result;
  std::string pluginCalls;  // what the fixture plug-in recorded
};

Played Play(const GameRun& run) {
  GameFolder game;
  game.Write("0.txt", test_support::ShiftJisScript(run.script));
  for (const auto& [name, bytes] : run.files) game.Write(name, bytes);
  if (run.withEffectPlugin) {
    EXPECT_TRUE(InstallTestPlugin("effect_plugin", game.PathOf("fx.so")));
  }
  HeadlessOptions options;
  options.maxMs = run.maxMs;
  options.events = run.events;
  Played played{test_support::RunHeadless(game.Path(), options), ""};
  if (game.Exists("effect_call.txt")) played.pluginCalls = game.Read("effect_call.txt");
  return played;
}

std::string Describe(const HeadlessResult& r) {
  return r.output + (r.boxes.empty() ? "" : r.boxes[0].caption + ": " + r.boxes[0].text);
}

uint8_t BlueAt(const HeadlessResult& r, int x, int y) { return r.screenshot.RgbAt(x, y) & 0xFF; }

struct DurationCase {
  const char* define;
  const char* effect;
  int ms;
  const char* events = "";
};

const DurationCase kDurationCases[] = {
    {"", "print 1", 0},               // nothing pending: one pixel, no pause
    {"", "bg black,1", 0},
    {"", "bg black,2,1600", 1630},    // 16 steps of 100 ms, then the 30 ms pause
    {"", "bg black,6,640", 667},      // 49 steps of 13 ms
    {"", "bg black,8,480", 503},      // 43 steps of 11 ms
    {"", "bg black,11,800", 830},     // 80 steps of 10 ms
    {"", "bg black,16,1000", 630},    // 6 blocks of 100 ms
    {"", "bg black,17,1000", 630},
    {"", "print 90,1000", 1030},
    {"", "bg black,10,0", 30},        // no step at all, the pause stays
    {"", "bg black,3,-50", 30},       // a negative duration waits nothing
    {"effectblank 0\n", "bg black,2,160", 160},
    {"effect 7,2,320\n", "bg black,7", 350},
    {"", "seteffectspeed 1\nbg black,2,1600", 830},
    {"", "seteffectspeed 7\nbg black,2,1600", 1630},
    {"", "seteffectspeed 2\nbg black,2,1600", 0},
    {"", "seteffectspeed 2\nbg black,15,1600", 0},  // instant needs no mask
    {"", "bg black,2,1600", 222, "0 keydown ctrl\n"},  // skipping: 200 ms, 16 steps of 12
    {"effectcut\n", "bg black,2,1600", 0, "0 keydown ctrl\n"},
    {"effectcut\n", "bg black,2,1600", 1630},
};

std::string RowNameOf(const DurationCase& c) {
  return test_support::RowName(std::string(c.define) + c.effect + " " + c.events);
}

void PrintTo(const DurationCase& c, std::ostream* os) { *os << RowNameOf(c); }

class TransitionDurationTest : public ::testing::TestWithParam<DurationCase> {};

TEST_P(TransitionDurationTest, HowLongEffectsTake) {
  const DurationCase& c = GetParam();
  const std::string label = std::string(c.define) + c.effect + " " + c.events;
  GameRun run;
  run.script = Game(std::string("bg white,1\nresettimer\n") + c.effect + "\ngettimer %1", "", c.define);
  run.events = c.events;
  Played played = Play(run);
  ASSERT_EQ(played.result.exitStatus, 0) << label << Describe(played.result);
  // Each poll of the clock moves virtual time on by 10 us, but not while a
  // worker thread is busy, so the timer's start may fall on either side of
  // a millisecond: the reading is the duration or one more.
  const int ms = std::stoi(played.result.Variable("%1").empty() ? "0" : played.result.Variable("%1"));
  EXPECT_GE(ms, c.ms) << label;
  EXPECT_LE(ms, c.ms + 1) << label;
}

INSTANTIATE_TEST_SUITE_P(Effects, TransitionDurationTest, ::testing::ValuesIn(kDurationCases),
                         [](const auto& info) { return RowNameOf(info.param); });

// A 2 x 1 mask, black then grey, for the mask fades.
Files FadeMask() { return {{"mask.bmp", Bmp(2, 1, [](int x, int) { return x == 0 ? 0u : 200u; })}}; }

// A fade type and its duration in ms.
class FadeDurationTest : public ::testing::TestWithParam<std::tuple<int, int>> {};

// The fades step as often as their levels fall due and end with their
// duration, however quick a step is; skipping shortens them to an eighth.
TEST_P(FadeDurationTest, FadesLastTheirDuration) {
  const Files mask = FadeMask();
  const auto [type, ms] = GetParam();
  const std::string effect = "bg black," + std::to_string(type) + "," + std::to_string(ms) + (type == 10 ? "" : ",\"mask.bmp\"");
  GameRun run = Script(Game("bg white,1\nresettimer\n" + effect + "\ngettimer %1", "", "effectblank 0\n"), mask);
  Played played = Play(run);
  ASSERT_EQ(played.result.exitStatus, 0) << effect << Describe(played.result);
  const int took = std::stoi(played.result.Variable("%1"));
  EXPECT_GE(took, ms) << effect;
  EXPECT_LE(took, ms + 20) << effect;
  EXPECT_EQ(played.result.screenshot.RgbAt(1, 0), kBlack) << effect;
}

INSTANTIATE_TEST_SUITE_P(Fades, FadeDurationTest,
                         ::testing::Combine(::testing::Values(10, 15, 18), ::testing::Values(125, 500, 1000)),
                         [](const auto& info) {
                           return "type" + std::to_string(std::get<0>(info.param)) + "_" +
                                  std::to_string(std::get<1>(info.param)) + "ms";
                         });

TEST(EffectsEndToEndTest, SkippingShortensAFadeToAnEighth) {
  const Files mask = FadeMask();
  GameRun skipped = Script(Game("bg white,1\nresettimer\nbg black,18,1000,\"mask.bmp\"\ngettimer %1"), mask);
  skipped.events = "0 keydown ctrl\n";
  EXPECT_EQ(Play(skipped).result.Variable("%1"), "155");  // 125 ms, then the 30 ms pause
}

struct PendingCase {
  const char* start;
  uint32_t rgb;
};

const PendingCase kPendingCases[] = {
    {"bg white,0", kBlack},
    {"bg white,0\nprint 0", kBlack},
    {"bg white,0\nprint 0\nprint 1", kWhite},
    {"bg white,0\nprint 0,0", kBlack},  // spelled out as type 0 too
    {"bg white,0\nprint 90,100", kBlack},
    {"bg white,0\nprint 90,100\nprint 1", kWhite},
    {"bg white,0\nprint 16,100", kBlack},
    {"bg white,0\nprint 16,100\nprint 1", kWhite},
};

std::string RowNameOf(const PendingCase& c) { return test_support::RowName(c.start); }

void PrintTo(const PendingCase& c, std::ostream* os) { *os << RowNameOf(c); }

class PendingPictureTest : public ::testing::TestWithParam<PendingCase> {};

TEST_P(PendingPictureTest, NumberZeroHoldAndMosaicOutLeaveTheNewPicturePending) {
  const PendingCase& c = GetParam();
  Played played = Play(Script(Game(c.start)));
  ASSERT_EQ(played.result.exitStatus, 0) << c.start << Describe(played.result);
  EXPECT_EQ(played.result.screenshot.RgbAt(320, 240), c.rgb) << c.start;
}

INSTANTIATE_TEST_SUITE_P(Starts, PendingPictureTest, ::testing::ValuesIn(kPendingCases),
                         [](const auto& info) { return RowNameOf(info.param); });

TEST(EffectsEndToEndTest, CrossFadeHalfWayMixesBothPicturesEverywhere) {
  // White fades to black over 10 s; the run is cut 3 s in.
  GameRun run = Script(Game("bg white,1\nbg black,10,10000"));
  run.maxMs = 3000;
  HeadlessResult mid = Play(run).result;
  ASSERT_EQ(mid.screenshot.width, 640) << Describe(mid);
  const uint32_t even = mid.screenshot.RgbAt(0, 0), odd = mid.screenshot.RgbAt(1, 0);
  for (int shift : {0, 8, 16}) {
    for (uint32_t rgb : {even, odd}) {
      const int level = (rgb >> shift) & 0xFF;
      EXPECT_GT(level, 0);
      EXPECT_LT(level, 255);
    }
  }
  // Each step updates every other byte, so neighbouring bytes lag by one step at most.
  EXPECT_LE(std::abs(int(even & 0xFF) - int((even >> 8) & 0xFF)), 16);
  for (int y : {0, 239, 479})
    for (int x : {0, 1, 320, 321, 638, 639}) EXPECT_EQ(mid.screenshot.RgbAt(x, y), x % 2 ? odd : even) << x << "," << y;

  run.maxMs = 20000;
  HeadlessResult end = Play(run).result;
  EXPECT_EQ(end.exitStatus, 0) << Describe(end);
  EXPECT_EQ(end.screenshot.RgbAt(0, 0), kBlack);
  EXPECT_EQ(end.screenshot.RgbAt(639, 479), kBlack);
}

TEST(EffectsEndToEndTest, BlindsAndScrollsMidWayDrawWholeStrips) {
  // Blinds left to right, 1 s a phase, cut 3 s in: columns x % 16 < k are new.
  GameRun blinds = Script(Game("bg white,1\nbg black,2,16000"));
  blinds.maxMs = 3000;
  HeadlessResult mid = Play(blinds).result;
  ASSERT_EQ(mid.screenshot.width, 640) << Describe(mid);
  int phases = 0;
  while (phases < 16 && mid.screenshot.RgbAt(phases, 0) == kBlack) ++phases;
  ASSERT_GT(phases, 0);
  ASSERT_LT(phases, 16);
  for (int y : {0, 240, 479})
    for (int x = 0; x < 640; ++x) ASSERT_EQ(mid.screenshot.RgbAt(x, y), x % 16 < phases ? kBlack : kWhite) << x;

  // Scroll in from the right, 1 s a step: the window moves left 8 pixels a
  // step and the new picture's next 8 columns come in at the right edge.
  auto picture = Bmp(640, 480, [](int x, int) { return x < 8 ? kRed : kGreen; });
  GameRun scroll = Script(Game("bg white,1\nbg \"pic.bmp\",12,80000"), {{"pic.bmp", picture}});
  scroll.maxMs = 3000;
  mid = Play(scroll).result;
  ASSERT_EQ(mid.screenshot.width, 640) << Describe(mid);
  int edge = 0;
  while (edge < 640 && mid.screenshot.RgbAt(edge, 100) == kWhite) ++edge;
  ASSERT_LT(edge, 640);
  ASSERT_GT(edge, 0);
  EXPECT_EQ(edge % 8, 0);
  for (int x = edge; x < 640; ++x) ASSERT_EQ(mid.screenshot.RgbAt(x, 100), x < edge + 8 ? kRed : kGreen) << x;
}

TEST(EffectsEndToEndTest, MaskWipeAndSoftFadeFollowTheTiledMask) {
  // Mask columns alternate: blue 0, then 200 (wipe) or 128 (soft fade).
  auto mask = [](uint32_t second) { return Bmp(2, 1, [second](int x, int) { return x == 0 ? 0u : second; }); };

  GameRun wipe = Script(Game("bg white,1\nbg black,15,10000,\"mask.bmp\""), {{"mask.bmp", mask(200)}});
  wipe.maxMs = 3000;
  HeadlessResult mid = Play(wipe).result;
  ASSERT_EQ(mid.screenshot.width, 640) << Describe(mid);
  for (int x : {0, 2, 638}) EXPECT_EQ(mid.screenshot.RgbAt(x, 100), kBlack) << x;
  for (int x : {1, 3, 639}) EXPECT_EQ(mid.screenshot.RgbAt(x, 100), kWhite) << x;
  wipe.maxMs = 20000;
  HeadlessResult end = Play(wipe).result;
  EXPECT_EQ(end.exitStatus, 0) << Describe(end);
  EXPECT_EQ(end.screenshot.RgbAt(1, 100), kBlack);

  GameRun soft = Script(Game("bg white,1\nbg black,18,10000,\"mask.bmp\""), {{"mask.bmp", mask(128)}});
  soft.maxMs = 3000;
  mid = Play(soft).result;
  ASSERT_EQ(mid.screenshot.width, 640) << Describe(mid);
  // Black over white by dl = level - mask shows as 255 - dl.
  const int level = 255 - BlueAt(mid, 0, 7);
  ASSERT_GT(level, 0);
  ASSERT_LT(level, 255);
  EXPECT_EQ(BlueAt(mid, 1, 7), level > 128 ? 255 - (level - 128) : 255);
  EXPECT_EQ(mid.screenshot.RgbAt(2, 300), mid.screenshot.RgbAt(0, 7));
  soft.maxMs = 20000;
  end = Play(soft).result;
  EXPECT_EQ(end.exitStatus, 0) << Describe(end);
  EXPECT_EQ(end.screenshot.RgbAt(1, 7), kBlack);
}

TEST(EffectsEndToEndTest, MosaicOutStaysUntilTheNextDisplayCommandShowsTheWholeScreen) {
  // Left half red above green below, right half blue: blocks of 160 from the
  // bottom-left take their bottom-left pixel, so rows 160..239 turn green.
  auto picture = Bmp(640, 480, [](int x, int y) { return x < 320 ? (y < 240 ? kRed : kGreen) : kBlue; });
  Files files{{"pic.bmp", picture}};
  HeadlessResult mosaic = Play(Script(Game("bg \"pic.bmp\",1\nprint 16,100"), files)).result;
  ASSERT_EQ(mosaic.exitStatus, 0) << Describe(mosaic);
  EXPECT_EQ(mosaic.screenshot.RgbAt(0, 200), kGreen);
  EXPECT_EQ(mosaic.screenshot.RgbAt(0, 100), kRed);
  EXPECT_EQ(mosaic.screenshot.RgbAt(319, 479), kGreen);
  HeadlessResult after = Play(Script(Game("bg \"pic.bmp\",1\nprint 16,100\nprint 1"), files)).result;
  EXPECT_EQ(after.screenshot.RgbAt(0, 200), kRed);
  EXPECT_EQ(after.screenshot.RgbAt(320, 0), kBlue);
  // Mosaic in ends on the new picture.
  HeadlessResult in = Play(Script(Game("bg \"pic.bmp\",17,100"), files)).result;
  EXPECT_EQ(in.screenshot.RgbAt(0, 200), kRed);
  EXPECT_EQ(in.screenshot.RgbAt(639, 479), kBlue);
}

struct PluginCase {
  const char* define;
  const char* start;
  const char* events;
  const char* call;  // empty: the plug-in is not called
};

const PluginCase kPluginCases[] = {
    {"", "bg white,0\nprint 99,200,\"fx.dll/a/b\"", "", "0 0 639 479|a/b|200|distinct\n"},
    {"", "bg white,0\nprint 99,200,\"FX.DLL\"", "", "0 0 639 479||200|distinct\n"},
    {"", "seteffectspeed 1\nbg white,0\nprint 99,200,\"fx.dll/p\"", "", "0 0 639 479|p|100|distinct\n"},
    {"", "bg white,0\nprint 99,200,\"fx.dll\"", "0 keydown ctrl\n", "0 0 639 479||25|distinct\n"},
    {"effectcut\n", "bg white,0\nprint 99,200,\"fx.dll\"", "", "0 0 639 479||200|distinct\n"},
    {"effectcut\n", "bg white,0\nprint 99,200,\"fx.dll\"", "0 keydown ctrl\n", ""},
    {"", "seteffectspeed 2\nbg white,0\nprint 99,200,\"fx.dll\"", "", ""},
    {"", "seteffectspeed 2\nbg white,0\nprint 99,200", "", ""},  // instant needs no plug-in
};

std::string RowNameOf(const PluginCase& c) {
  return test_support::RowName(std::string(c.define) + c.start + " " + c.events);
}

void PrintTo(const PluginCase& c, std::ostream* os) { *os << RowNameOf(c); }

class EffectPluginCallTest : public ::testing::TestWithParam<PluginCase> {};

TEST_P(EffectPluginCallTest, PluginGetsTheRectangleTheTextAfterTheSlashAndTheAdjustedDuration) {
  const PluginCase& c = GetParam();
  const std::string label = std::string(c.define) + c.start + " " + c.events;
  GameRun run = Script(Game(c.start, "", c.define));
  run.events = c.events;
  run.withEffectPlugin = true;
  Played played = Play(run);
  ASSERT_EQ(played.result.exitStatus, 0) << label << Describe(played.result);
  EXPECT_EQ(played.result.screenshot.RgbAt(320, 240), kWhite) << label;
  EXPECT_EQ(played.pluginCalls, c.call) << label;
}

INSTANTIATE_TEST_SUITE_P(Calls, EffectPluginCallTest, ::testing::ValuesIn(kPluginCases),
                         [](const auto& info) { return RowNameOf(info.param); });

TEST(EffectsEndToEndTest, PluginDrawingReachesTheWindowAndTheEngineShowsTheRectangle) {
  // A 4 x 4 green sprite at (10, 20) (its blue top-left pixel is the see-through
  // colour) leaves (10, 20)-(15, 25) pending; the plug-in paints the whole
  // displayed picture red and shows it.
  GameRun run =
      Script(Game("lsp 0,\"g.bmp\",10,20\nresettimer\nprint 99,40,\"fx.dll/paint:640:480:ff0000\"\ngettimer %1"),
             {{"g.bmp", Bmp(4, 4, [](int x, int y) { return x == 0 && y == 0 ? kBlue : kGreen; })}});
  run.withEffectPlugin = true;
  Played played = Play(run);
  ASSERT_EQ(played.result.exitStatus, 0) << Describe(played.result);
  EXPECT_EQ(played.pluginCalls, "10 20 15 25|paint:640:480:ff0000|40|distinct\n");
  const test_support::Bitmap& shot = played.result.screenshot;
  EXPECT_EQ(shot.RgbAt(0, 0), kRed);
  EXPECT_EQ(shot.RgbAt(11, 21), kGreen);
  EXPECT_EQ(shot.RgbAt(13, 23), kGreen);
  EXPECT_EQ(shot.RgbAt(10, 20), kBlack);  // the new picture's background
  EXPECT_EQ(shot.RgbAt(15, 25), kBlack);
  EXPECT_EQ(shot.RgbAt(16, 25), kRed);
  EXPECT_EQ(shot.RgbAt(15, 26), kRed);
  // The plug-in's own time (one 2 ms event wait) and the pause.
  EXPECT_EQ(played.result.Variable("%1"), "32");
}

const std::string longName(300, 'a');
struct ErrorCase {
  std::string define;
  std::string start;
  const char* caption;
  const char* message;
  int line;
};

const ErrorCase kErrorCases[] = {
    {"", "print 5", "エラー", "未定義のエフェクトを使いました", 4},
    {"", "print 256", "エラー", "未定義のエフェクトを使いました", 4},
    {"", "print -1", "エラー", "未定義のエフェクトを使いました", 4},
    {"", "bg white,15,100", "エラー", "エフェクトの三番目の画像指定がありません。", 4},
    {"", "print 18,100,\"\"", "エラー", "エフェクトの三番目の画像指定がありません。", 4},
    {"", "print 19,100", "エラー", "不正なエフェクト番号です。EFFECT命令をチェックしてください。", 4},
    {"", "print 91,100", "エラー", "不正なエフェクト番号です。EFFECT命令をチェックしてください。", 4},
    {"", "print 99,100", "エラー", "エフェクトに指定したDLLが不正です", 4},
    {"", "print 99,100,\"/x\"", "エラー", "エフェクトに指定したDLLが不正です", 4},
    {"", "print 99,100,\"missing.dll\"", "エラー", "エフェクトに指定したDLLが不正です", 4},
    {"", "print 99,100,\"" + longName + ".dll\"", "エラー", "エフェクトに指定したDLLが不正です", 4},
    {"effect 5,99,100\n", "print 5", "エラー", "エフェクトに指定したDLLが不正です", 5},  // rows hold no plug-in
    {"effect 1,10,100\n", "", "パラメータエラー", "effect命令の第一パラメータは2～255です。", 2},
    {"effect 256,10,100\n", "", "パラメータエラー", "effect命令の第一パラメータは2～255です。", 2},
    {"effect 5,15,100\n", "", "構文エラー", "コンマが必要なところにコンマが有りません。", 2},
    {"", "geteffectspeed 5", "構文エラー", "geteffectspeedの第一引数は数字変数です。", 4},
};

std::string RowNameOf(const ErrorCase& c) { return test_support::RowName(c.define + c.start); }

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << RowNameOf(c); }

class EffectErrorTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(EffectErrorTest, EffectErrorsStopTheRunAtTheirLine) {
  const ErrorCase& c = GetParam();
  Played played = Play(Script(Game(c.start, "", c.define)));
  SCOPED_TRACE(c.define + c.start);
  ExpectError(played.result, c.caption, c.message, c.line);
}

INSTANTIATE_TEST_SUITE_P(Errors, EffectErrorTest, ::testing::ValuesIn(kErrorCases),
                         [](const auto& info) { return RowNameOf(info.param); });

TEST(EffectsEndToEndTest, EffectSpeedReadsBack) {
  Played played = Play(Script(Game("seteffectspeed 2\ngeteffectspeed %3")));
  EXPECT_EQ(played.result.Variable("%3"), "2");
}

}  // namespace
