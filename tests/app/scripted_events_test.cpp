// The events file's "next" lines, which wait for the engine to wait for the
// player instead of a time, and the virtual time on every transcript line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/game_script.h"

namespace {

using game_script::Game;
using game_script::PlayWithEvents;
using test_support::HeadlessResult;

// Two pages, then a timed wait whose transcript line tells when the second
// page was left.
const std::string kTwoPages = Game("あ\\\nい\\\nmov %1,1\nwait 1");

long LeftSecondPageAt(const HeadlessResult& r) {
  for (const auto& w : r.waits)
    if (w.kind == "timed") return w.atMs;
  return -1;
}

TEST(NextEventsTest, ANextClickWaitsForTheEngineWhereATimedOneIsDropped) {
  struct Case {
    const char* what;
    const char* events;
    int exitStatus;
    long leftAfter, leftBefore;  // when the second page ended
  } cases[] = {
      // The script starts at about 500 ms: clicks before then go nowhere.
      {"timed clicks too early", "10 click\n50 click\n", 3, -2, 0},
      {"two next clicks", "next click\nnext click\n", 0, 0, 1000},
      // A timed line after a "next" one keeps its own time.
      {"a timed line after", "next click\n3000 click\n", 0, 3000, 3100},
      // A "next" line waits for the lines above it.
      {"a timed line before", "2000 move 5 5\nnext click\nnext click\n", 0, 2000, 2100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const HeadlessResult r = PlayWithEvents(kTwoPages, c.events, 5000);
    EXPECT_EQ(r.exitStatus, c.exitStatus) << r.output;
    EXPECT_GT(LeftSecondPageAt(r), c.leftAfter);
    EXPECT_LT(LeftSecondPageAt(r), c.leftBefore);
  }
}

TEST(NextEventsTest, DialogsAndBoxesTakeNextTextKeysAndAnswers) {
  const std::string game = Game("input $1,\"名前\",\"既定\",10,0\nyesnobox %2,\"続けますか？\",\"質問\"\nあ\\");
  struct Case {
    const char* events;
    const char* name;
    const char* answer;
  } cases[] = {
      {"next text 山田\nnext answer no\nnext key enter\n", "山田", "no"},
      {"next key esc\nnext answer yes\nnext key enter\n", "既定", "yes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.events);
    const HeadlessResult r = PlayWithEvents(game, c.events, 5000);
    EXPECT_EQ(r.exitStatus, 0) << r.output;
    EXPECT_EQ(r.Variable("$1"), c.name);
    ASSERT_EQ(r.boxes.size(), 1u);
    EXPECT_EQ(r.boxes[0].answer, c.answer);
  }
}

// Inputs at one wait come a player's press apart, so each Down at a choice
// steps past the 125 ms key repeat; an input at a new wait comes at once.
TEST(NextEventsTest, NextInputsAtOneWaitComeAPressApart) {
  const std::string choice = Game("select \"一\",*a,\"二\",*a,\"三\",*a\n*a");
  struct Case {
    const char* events;
    int chosen;
  } cases[] = {
      {"next key down\nnext key enter\n", 0},
      {"next key down\nnext key down\nnext key enter\n", 1},
      {"next key down\nnext key down\nnext key down\nnext key enter\n", 2},
  };
  long previousEnd = -1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.events);
    const HeadlessResult r = PlayWithEvents(choice, c.events, 5000);
    ASSERT_EQ(r.exitStatus, 0) << r.output;
    ASSERT_EQ(r.waits.size(), 1u);
    EXPECT_EQ(r.waits[0].result, c.chosen);
    // One more Down: the Enter after it comes 150 ms later.
    if (previousEnd >= 0) {
      EXPECT_EQ(r.waits[0].atMs - previousEnd, 150);
    }
    previousEnd = r.waits[0].atMs;
  }
  const HeadlessResult pages = PlayWithEvents(kTwoPages, "next click\nnext click\n", 5000);
  ASSERT_EQ(pages.exitStatus, 0) << pages.output;
  ASSERT_EQ(pages.waits.size(), 3u);
  // The second click comes as the second page waits; the page ends as it is
  // let go, 20 ms later.
  EXPECT_LT(LeftSecondPageAt(pages) - pages.waits[1].atMs, 30);
  // So does a text for the dialog the click opened.
  const HeadlessResult dialog =
      PlayWithEvents(Game("あ\\\ninput $1,\"名前\",\"既定\",10,0"), "next click\nnext text 山田\n", 5000);
  ASSERT_EQ(dialog.exitStatus, 0) << dialog.output;
  ASSERT_EQ(dialog.waits.size(), 2u);
  EXPECT_EQ(dialog.waits[1].text, "山田");
  EXPECT_LT(dialog.waits[1].atMs - dialog.waits[0].atMs, 100);
}

// "next +N" comes N ms after the line found the engine waiting, the lines
// below it as late.
TEST(NextEventsTest, ADelayedNextLineComesItsDelayAfterTheWaitBegan) {
  const HeadlessResult atOnce = PlayWithEvents(kTwoPages, "next click\nnext click\n", 5000);
  const HeadlessResult delayed = PlayWithEvents(kTwoPages, "next +400 click\nnext click\n", 5000);
  ASSERT_EQ(atOnce.exitStatus, 0) << atOnce.output;
  ASSERT_EQ(delayed.exitStatus, 0) << delayed.output;
  ASSERT_EQ(atOnce.waits.size(), 3u);
  ASSERT_EQ(delayed.waits.size(), 3u);
  EXPECT_EQ(delayed.waits[0].atMs, atOnce.waits[0].atMs);
  EXPECT_EQ(delayed.waits[1].atMs - atOnce.waits[1].atMs, 400);
  EXPECT_EQ(LeftSecondPageAt(delayed) - LeftSecondPageAt(atOnce), 400);
}

// A shot at a wait keeps the picture the player sees there.
TEST(NextEventsTest, AShotKeepsThePictureOfTheWait) {
  test_support::GameFolder game;
  game.Write("0.txt", test_support::ShiftJisScript(Game("bg #ff0000,1\nあ\\\nbg #0000ff,1\nい\\")));
  test_support::HeadlessOptions options;
  options.events = "next shot " + game.PathOf("red.bmp") + "\nnext click\nnext shot " + game.PathOf("blue.bmp") +
                   "\nnext click\n";
  options.maxMs = 5000;
  const HeadlessResult r = test_support::RunHeadless(game.Path(), options);
  ASSERT_EQ(r.exitStatus, 0) << r.output;
  // Each background under the default message window's shading (0x99 of 0xFF).
  EXPECT_EQ(test_support::ReadBmp24(game.Read("red.bmp")).RgbAt(5, 5), 0x990000u);
  EXPECT_EQ(test_support::ReadBmp24(game.Read("blue.bmp")).RgbAt(5, 5), 0x000099u);
}

TEST(NextEventsTest, MalformedLinesAreUsageErrors) {
  struct Case {
    const char* line;
    const char* message;
  } cases[] = {
      {"next move 1 1\n", "events line 1: next takes click, rclick, key, text, answer or shot"},
      {"next close\n", "events line 1: next takes click, rclick, key, text, answer or shot"},
      {"soon click\n", "events line 1: expected a time in milliseconds or next"},
      {"10 shot\n", "events line 1: expected a file name"},
      {"next +soon click\n", "events line 1: expected +milliseconds after next"},
      {"next +10 answer ok\n", "events line 1: an answer waits for its box: next +N takes no answer"},
      {"next +10\n", "events line 1: expected an event name"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const HeadlessResult r = PlayWithEvents(kTwoPages, c.line, 1000);
    EXPECT_EQ(r.exitStatus, 2);
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
  }
}

// Each line carries the virtual time it was written; a timed wait keeps its
// length as "ms" and has its time as "at_ms".
TEST(TranscriptTest, EveryLineCarriesTheTimeItWasWritten) {
  const HeadlessResult r =
      PlayWithEvents(Game("あ\\\nwait 300\nyesnobox %2,\"続けますか？\",\"質問\""), "1500 click\n", 5000);
  ASSERT_EQ(r.exitStatus, 0) << r.output;
  ASSERT_EQ(r.waits.size(), 2u);
  EXPECT_EQ(r.waits[0].kind, "page");
  EXPECT_GE(r.waits[0].atMs, 400);
  EXPECT_LT(r.waits[0].atMs, 1500);
  EXPECT_EQ(r.waits[1].kind, "timed");
  EXPECT_EQ(r.waits[1].ms, 300);
  EXPECT_GE(r.waits[1].atMs, 1800);
  EXPECT_LT(r.waits[1].atMs, 1900);
  ASSERT_EQ(r.boxes.size(), 1u);
  EXPECT_GE(r.boxes[0].atMs, r.waits[1].atMs);
  EXPECT_LT(r.boxes[0].atMs, 1950);
}

}  // namespace
