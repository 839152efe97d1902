// What a load brings back beyond the scene: the message window where and
// how the game set it, the lookback pages, the bar and number overlays, and
// silence for the looping sounds the running game had started, and only the
// music the save kept.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/graphics/bmp_fixture.h"
#include "tests/media/sound_fixtures.h"
#include "tests/persist/save_layout_reader.h"
#include "tests/support/game_folder.h"
#include "tests/support/headless_run.h"
#include "tests/support/script_text.h"

namespace {

using test_support::GameFolder;
using test_support::HeadlessResult;

// Run 1 sets up the window, ruby, overlays and two lookback pages, then saves
// at the page start of `savegame 1` and shows a third page. A run that finds
// slot 1 loads it before any of the set-up runs, saves again from the loaded
// save point and shows the third page the same way.
const char* const kWindowScript =
    "*define\n"
    "game\n"
    "*start\n"
    "savefileexist %9,1\n"
    "if %9==1 loadgame 1 : mov %301,7\n"
    "bg white,1\n"
    "setwindow 40,310,20,3,22,22,2,6,0,0,1,#335577,30,300,609,459\n"
    "rubyon\n"
    "erasetextwindow 0\n"
    "bar 3,50,10,10,200,12,100,#ff0000\n"
    "prnum 2,123,400,10,16,24,#00ff00\n"
    "print 1\n"
    "一頁目\n"
    "textclear\n"
    "二頁目\n"
    "textclear\n"
    "savegame 1\n"
    "三頁目の文\n"
    "end\n";

HeadlessResult PlayWindowScript(const GameFolder& game, const std::string& script = kWindowScript) {
  game.Write("0.txt", test_support::ShiftJisScript(script));
  test_support::HeadlessOptions options;
  options.maxMs = 5000;
  return test_support::RunHeadless(game.Path(), options);
}

TEST(SaveWindowEndToEndTest, ALoadInAFreshRunBringsBackTheWindowThePagesAndTheOverlays) {
  GameFolder game;
  const HeadlessResult first = PlayWindowScript(game);
  ASSERT_EQ(first.exitStatus, 0) << first.output;
  const std::string saved = game.Read("save1.dat");

  // The bytes where the layout puts them, read without the engine's reader.
  const save_layout::SaveFile f = save_layout::Parse(saved);
  EXPECT_EQ(f.textBold, 0);
  EXPECT_EQ(f.textShadow, 1);
  EXPECT_EQ(f.textArea, (std::vector<int32_t>{40, 310, 20, 3, 22, 22, 24, 28, 0x335577, 0, 30, 300, 609, 459}));
  EXPECT_EQ(std::vector<int32_t>(f.bars.begin() + 3 * 7, f.bars.begin() + 4 * 7),
            (std::vector<int32_t>{50, 10, 10, 200, 12, 100, 0xFF0000}));
  EXPECT_EQ(f.bars[4 * 7 + 1], -1);  // a free row
  EXPECT_EQ(std::vector<int32_t>(f.numbers.begin() + 2 * 6, f.numbers.begin() + 3 * 6),
            (std::vector<int32_t>{123, 400, 10, 16, 24, 0x00FF00}));
  EXPECT_EQ(f.rubyOn, 1);
  EXPECT_EQ(f.lookbackOn, 1);
  EXPECT_EQ(f.pages, (std::vector<std::string>{test_support::Sjis("一頁目\n"), test_support::Sjis("二頁目\n")}));
  ASSERT_EQ(f.tags.size(), 2u);

  const HeadlessResult second = PlayWindowScript(game);
  ASSERT_EQ(second.exitStatus, 0) << second.output;
  EXPECT_EQ(second.Variable("%301"), "0");
  // Saving again from the loaded save point writes the same bytes: every
  // field, the pages included, came back into the running engine. Only the
  // second-kind sprites differ: a load shows them at full opacity.
  const std::string again = game.Read("save1.dat");
  ASSERT_EQ(again.size(), saved.size());
  EXPECT_TRUE(again.substr(0, f.sprite2Offset) == saved.substr(0, f.sprite2Offset));
  EXPECT_TRUE(again.substr(f.item23Offset) == saved.substr(f.item23Offset));
  EXPECT_EQ(second.variables, first.variables);
  EXPECT_TRUE(second.screenshot.pixels == first.screenshot.pixels);
  EXPECT_EQ(second.screenshot.RgbAt(50, 15), bmp_fixture::kRed);  // the bar
  EXPECT_NE(second.screenshot.RgbAt(35, 305), bmp_fixture::kWhite);  // the tinted window
}

std::string WithInt(std::string bytes, size_t offset, int32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>((static_cast<uint32_t>(value) >> (8 * i)) & 0xFF);
  return bytes;
}

// Window corners, sprite positions and scales from a damaged save once
// overflowed 32-bit sums and products (the sanitizer build stopped on them).
// Worked out wide and clamped, they load and draw nothing out of place.
TEST(SaveWindowEndToEndTest, ExtremeWindowCornersPositionsAndScalesLoad) {
  const std::string script = std::string(kWindowScript)
                                 .replace(std::string(kWindowScript).find("print 1\n"), 8,
                                          "lsp 5,\":c;blue.bmp\",100,50\n"
                                          "lsp2 3,\":c;blue.bmp\",300,200,100,100,30\nprint 1\n");
  GameFolder game;
  game.Write("blue.bmp", bmp_fixture::Solid(40, 30, bmp_fixture::kBlue));
  ASSERT_EQ(PlayWindowScript(game, script).exitStatus, 0);
  const std::string saved = game.Read("save1.dat");
  const save_layout::SaveFile f = save_layout::Parse(saved);
  constexpr int32_t kLow = INT32_MIN, kHigh = INT32_MAX;
  const size_t window = f.textAreaOffset + 10 * 4, sprite = f.sprites[5].xOffset, turned = f.sprite2Fields[3];
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"window corners at the far ends", WithInt(WithInt(WithInt(WithInt(saved, window, kLow), window + 4, kLow),
                                                         window + 8, kHigh), window + 12, kHigh)},
      {"sprite far left and up", WithInt(WithInt(saved, sprite, kLow), sprite + 4, kLow)},
      {"sprite far right and down", WithInt(WithInt(saved, sprite, kHigh), sprite + 4, kHigh)},
      {"turned sprite scaled to the far end", WithInt(WithInt(saved, turned + 8, kHigh), turned + 12, kHigh)},
      {"turned sprite centred far off", WithInt(WithInt(saved, turned, kLow), turned + 4, kHigh)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    game.Write("save1.dat", c.bytes);
    const HeadlessResult loaded = PlayWindowScript(game, script);
    ASSERT_EQ(loaded.exitStatus, 0) << loaded.output;
    EXPECT_EQ(loaded.Variable("%301"), "0");
    EXPECT_TRUE(loaded.boxes.empty());
  }
}

// A load in the same run, while the window shows text, brings back the page
// start: the window hidden and its text gone, the overlays kept. %250 lies
// above the global border and so survives the load: it ends the second pass.
TEST(SaveWindowEndToEndTest, ALoadWhileTheWindowShowsTextHidesAndEmptiesIt) {
  GameFolder game;
  std::string script = kWindowScript;
  script.replace(script.find("三頁目の文\n"), std::string("三頁目の文\nend\n").size(),
                 "if %250==1 end\nmov %250,1\n三頁目の文\nloadgame 1\n");
  const HeadlessResult result = PlayWindowScript(game, script);
  ASSERT_EQ(result.exitStatus, 0) << result.output;
  EXPECT_EQ(result.Variable("%250"), "1");
  for (int y = 300; y < 460; y += 7) {
    for (int x = 30; x < 610; x += 11) ASSERT_EQ(result.screenshot.RgbAt(x, y), bmp_fixture::kWhite) << x << "," << y;
  }
  EXPECT_EQ(result.screenshot.RgbAt(50, 15), bmp_fixture::kRed);
}

// A looping effect started after the save point stops at the load; the save
// keeps no channel sounds, so nothing plays it again, while a one-shot effect
// plays to its end. %250 lies above the global border and so survives the
// load: it stops the second pass.
TEST(SaveSoundEndToEndTest, ALoadSilencesLoopingChannelsAndLetsOneShotEffectsEnd) {
  GameFolder game;
  ASSERT_TRUE(sound_fixtures::Run("sox -D -n -r 44100 -c 1 -b 16 '" + game.PathOf("loop.wav") +
                                  "' synth 0.25 square 441 vol 0.5"));
  ASSERT_TRUE(sound_fixtures::Run("sox -D -n -r 44100 -c 1 -b 16 '" + game.PathOf("once.wav") +
                                  "' synth 1.5 square 441 vol 0.25"));
  game.Write("0.txt", test_support::ShiftJisScript("*define\n"
                                                   "game\n"
                                                   "*start\n"
                                                   "savegame 1\n"
                                                   "if %250==1 print 90,2000 : end\n"
                                                   "mov %250,1\n"
                                                   "dwaveloop 3,\"loop.wav\"\n"
                                                   "dwave 4,\"once.wav\"\n"
                                                   "print 90,400\n"
                                                   "loadgame 1\n"));
  const sound_fixtures::Played played = sound_fixtures::Play(game);
  ASSERT_EQ(played.result.exitStatus, 0) << played.result.output;
  const std::vector<int16_t>& s = played.left;
  const size_t start = sound_fixtures::FirstSound(s);
  ASSERT_GT(start, 0u);
  auto loudest = [&](size_t from, size_t to) {
    int peak = 0;
    for (size_t i = from; i < std::min(to, s.size()); ++i) peak = std::max(peak, std::abs(static_cast<int>(s[i])));
    return peak;
  };
  const int both = loudest(start, start + 4410);            // the first 100 ms
  const int after = loudest(start + 30870, start + 61740);  // 0.7 s to 1.4 s in
  EXPECT_GT(both, after + 4000);  // the loop's half scale is gone ...
  EXPECT_GT(after, 4000);         // ... the one-shot's quarter scale plays on
  // Once the one-shot ends (1.5 s), nothing sounds: the loop did not return.
  EXPECT_EQ(sound_fixtures::EndOfSound(s), start + 66150);
}

// The music after a load is the music the save kept: a `bgm` starts again
// from its beginning; no music, music the save did not keep (`mp3`,
// `bgmonce`) or any music once an "mv" voice line has used the music player
// leaves the load silent, whatever was playing before it. The music opens
// with 100 ms at 0.7 of full scale, then plays at 0.25, so a restart shows.
TEST(SaveSoundEndToEndTest, ALoadPlaysOnlyTheMusicTheSaveKept) {
  struct Case {
    const char* what;
    const char* beforeSave;
    const char* afterSave;
    bool restarts;
  } cases[] = {
      {"no music at the save", "", "bgm \"music.wav\"\n", false},
      {"mp3", "mp3 \"music.wav\"\n", "", false},
      {"bgmonce", "bgmonce \"music.wav\"\n", "", false},
      {"bgm after an mv voice line", "mvline\nwait 300\nbgm \"music.wav\"\n", "", false},
      {"bgm", "bgm \"music.wav\"\n", "", true},
  };
  GameFolder game;
  game.Write("voice/placeholder", "");
  ASSERT_TRUE(sound_fixtures::Run("cd '" + game.Path() +
                                  "' && sox -D -n -r 44100 -c 1 -b 16 loud.wav synth 0.1 square 441 vol 0.7"
                                  " && sox -D -n -r 44100 -c 1 -b 16 quiet.wav synth 2.9 square 441 vol 0.25"
                                  " && sox loud.wav quiet.wav music.wav"
                                  " && ffmpeg -v error -y -i loud.wav voice/line.mp3"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    game.Write("0.txt", test_support::ShiftJisScript(std::string("*define\ngame\n*start\n") + c.beforeSave +
                                                     "savegame 1\n"
                                                     "if %250==1 wait 1000 : end\n"
                                                     "mov %250,1\n" +
                                                     c.afterSave + "wait 400\nloadgame 1\n"));
    const sound_fixtures::Played played = sound_fixtures::Play(game);
    ASSERT_EQ(played.result.exitStatus, 0) << played.result.output;
    // The load runs as the wait before it ends; the loaded run then waits 1000 ms.
    const std::vector<test_support::WaitRecord>& waits = played.result.waits;
    ASSERT_GE(waits.size(), 2u);
    ASSERT_EQ(waits.back().ms, 1000);
    const long loadMs = waits[waits.size() - 2].atMs;
    const std::vector<int16_t>& s = played.left;
    auto loudest = [&](long fromMs, long toMs) {
      int peak = 0;
      const auto frame = [&](long ms) { return std::min(s.size(), static_cast<size_t>((loadMs + ms) * 441 / 10)); };
      for (size_t i = frame(fromMs); i < frame(toMs); ++i) peak = std::max(peak, std::abs(static_cast<int>(s[i])));
      return peak;
    };
    EXPECT_GT(loudest(-300, -10), 4000);  // the music plays up to the load
    if (c.restarts) {
      EXPECT_GT(loudest(10, 80), 20000);    // its opening again ...
      EXPECT_LT(loudest(200, 900), 15000);  // ... then its quieter rest
      EXPECT_GT(loudest(200, 900), 4000);
    } else {
      EXPECT_EQ(loudest(10, 1000), 0);
    }
  }
}

}  // namespace
