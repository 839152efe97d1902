// The scene commands as a player sees them: backgrounds, standing images,
// their opacity and order in the window picture at exit, and the define-block
// settings with their errors byte for byte.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "graphics/image_load_settings.h"
#include "interpreter/command_table.h"
#include "interpreter/script_buffer.h"
#include "tests/graphics/bmp_fixture.h"
#include "tests/support/game_folder.h"
#include "tests/support/game_script.h"
#include "tests/support/headless_run.h"
#include "tests/support/script_text.h"

namespace {

using bmp_fixture::kBlack;
using bmp_fixture::kWhite;
using bmp_fixture::kRed;
using bmp_fixture::kGreen;
using bmp_fixture::kBlue;
using bmp_fixture::Files;
using bmp_fixture::Bmp;
using bmp_fixture::Solid;
using game_script::ExpectError;
using game_script::Game;
using test_support::GameFolder;
using test_support::HeadlessOptions;
using test_support::HeadlessResult;

// Plays the script with the files beside it; the window picture at exit.
HeadlessResult Show(const std::string& script, const Files& files = {}) {
  // Each call gets a fresh game folder, so files from one case never reach another. The script is
  // converted to Shift JIS before it is written as the game's 0.txt, with any image files written
  // beside it.
  GameFolder game;
  game.Write("0.txt", test_support::ShiftJisScript(script));
  for (const auto& [name, bytes] : files) game.Write(name, bytes);
  HeadlessOptions options;
  // A hung or slow script is cut off after 5000 ms, and the test still gets a result to inspect.
  options.maxMs = 5000;
  return test_support::RunHeadless(game.Path(), options);
}

// One point of the exit screenshot and the 0xRRGGBB colour expected there.
struct Probe {
  int x, y;
  uint32_t rgb;
};

// Asserts a clean exit first. On failure it prints the run's output and the text of the first
// error box, so a script error is reported as such rather than as a list of wrong pixels. The
// width check guards RgbAt against a missing picture. Every probe uses EXPECT, so all mismatches
// are listed rather than only the first.
void ExpectPixels(const HeadlessResult& result, std::initializer_list<Probe> probes, const std::string& label) {
  ASSERT_EQ(result.exitStatus, 0) << label << "\n" << result.output
                                  << (result.boxes.empty() ? "" : result.boxes[0].text);
  ASSERT_EQ(result.screenshot.width, 640) << label;
  for (const Probe& p : probes) {
    EXPECT_EQ(result.screenshot.RgbAt(p.x, p.y), p.rgb) << label << " at " << p.x << "," << p.y;
  }
}

TEST(SceneCommandsTest, BackgroundImageIsCentredOnBlackUnlessItFillsTheScreen) {
  struct Case {
    // left and top are 320 - width / 2 and 240 - height / 2 in integer division. For example, 321
    // x 241 gives 320 - 160 = 160 and 240 - 120 = 120, the same as 320 x 240.
    int width, height, left, top;
  } cases[] = {
      {320, 240, 160, 120},
      {321, 241, 160, 120},  // each half truncated
      {800, 600, -80, -60},  // larger images are centred too, cut at the edges
  };
  for (const Case& c : cases) {
    const std::string label = std::to_string(c.width) + "x" + std::to_string(c.height);
    // The image's own top-left pixel is green, so a shifted copy shows.
    auto picture = Bmp(c.width, c.height, [](int x, int y) { return x == 0 && y == 0 ? kGreen : kRed; });
    auto result = Show(Game("bg \"pic.bmp\",1"), {{"pic.bmp", picture}});
    // These are the last column and row covered, both inclusive. For 320 x 240 at 160,120 they are
    // 479 and 359.
    const int right = c.left + c.width - 1, bottom = c.top + c.height - 1;
    // Only an image smaller than the screen leaves a black border to probe. Its green first pixel
    // must sit exactly at left,top, with black just before it and just after the far corner.
    if (c.left > 0) {
      ExpectPixels(result,
                   {{c.left, c.top, kGreen}, {c.left + 1, c.top, kRed}, {c.left - 1, c.top, kBlack},
                    {c.left, c.top - 1, kBlack}, {right, bottom, kRed}, {right + 1, bottom, kBlack},
                    {right, bottom + 1, kBlack}},
                   label);
    } else {
      // For 800 x 600 the green pixel lands at -80,-60, off the screen, so both screen corners
      // must show the red body.
      ExpectPixels(result, {{0, 0, kRed}, {639, 479, kRed}}, label);
    }
  }
  // An image of the screen's size stays as it was loaded.
  auto quarters = Bmp(640, 480, [](int x, int y) { return x < 320 ? (y < 240 ? kRed : kGreen) : kBlue; });
  // The three colours sit in three different corners, so a shift or a vertical flip of the loaded
  // rows would put the wrong colour under at least one probe.
  ExpectPixels(Show(Game("bg \"pic.bmp\",1"), {{"pic.bmp", quarters}}),
               {{0, 0, kRed}, {319, 239, kRed}, {0, 240, kGreen}, {320, 0, kBlue}, {639, 479, kBlue}}, "640x480");
}

// JPEG backgrounds of other sizes against ImageMagick's decode of the same
// file, placed as the screen shows it: every pixel of the screen, for the
// colour subsamplings, a progressive and a grey file, and pictures larger,
// smaller and larger one way only. Odd sizes put the cut edges inside the
// decoder's blocks. A picture of cells is centred by its first cell (and is
// decoded whole).
TEST(SceneCommandsTest, JpegBackgroundsShowExactlyTheDecodedPixelsCentred) {
  // std::system returns nonzero when ImageMagick's convert cannot run, and the test is skipped
  // then rather than failed.
  if (std::system("convert -version >/dev/null 2>&1") != 0) GTEST_SKIP() << "convert is needed for the JPEGs";
  struct Case {
    const char* name;
    const char* size;
    const char* options;  // how ImageMagick writes the file
    int cells;
    // This is the largest allowed difference in any one of the three channels. It is 0 for every
    // case except CMYK, where it is 1.
    int tolerance = 0;  // per channel
  } cases[] = {
      {"larger, 4:2:0", "1001x751", "-sampling-factor 4:2:0", 1},
      {"smaller, 4:2:2", "333x251", "-sampling-factor 4:2:2", 1},
      {"wider, progressive", "901x203", "-sampling-factor 4:2:0 -interlace JPEG", 1},
      {"taller, 4:1:1", "517x999", "-sampling-factor 4:1:1", 1},
      {"larger, grey", "1283x963", "-colorspace Gray", 1},
      {"larger, 4:4:4", "777x555", "-sampling-factor 4:4:4", 1},
      // The engine's CMYK conversion truncates where ImageMagick's rounds.
      {"larger, CMYK", "701x503", "-colorspace CMYK", 1, 1},
      {"two cells", "1601x753", "-sampling-factor 4:2:0", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameFolder game;
    // A plasma fractal with fixed seed 5 gives every run the same picture. It is written as a JPEG
    // with the case's options and then decoded back to raw 8-bit RGB, which is the reference.
    // identify records the JPEG's real size.
    const std::string made = "cd '" + game.Path() + "' && convert -seed 5 -size " + c.size +
                             " plasma:fractal -quality 90 " + c.options + " pic.jpg && convert pic.jpg -depth 8 " +
                             "rgb:pic.rgb && identify -format '%w %h' pic.jpg > pic.size";
    ASSERT_EQ(std::system(made.c_str()), 0) << made;
    int width = 0, height = 0;
    // The size is read from the file ImageMagick produced rather than parsed from the case string.
    ASSERT_EQ(std::sscanf(game.Read("pic.size").c_str(), "%d %d", &width, &height), 2);
    const std::string rgb = game.Read("pic.rgb");
    // Raw RGB is three bytes per pixel with no padding. The product is taken in size_t.
    ASSERT_EQ(rgb.size(), static_cast<size_t>(width) * height * 3);
    // A multi-cell picture gets a ":c/N,0,0;" prefix, so "two cells" loads ":c/2,0,0;pic.jpg". A
    // single cell gets no prefix.
    const std::string tag = c.cells > 1 ? ":c/" + std::to_string(c.cells) + ",0,0;" : "";
    game.Write("0.txt", test_support::ShiftJisScript(Game("bg \"" + tag + "pic.jpg\",1")));
    HeadlessOptions options;
    options.maxMs = 5000;
    const HeadlessResult result = test_support::RunHeadless(game.Path(), options);
    ASSERT_EQ(result.exitStatus, 0) << result.output;
    ASSERT_EQ(result.screenshot.width, 640);
    ASSERT_EQ(result.screenshot.height, 480);
    // Only the first cell is placed. For 1601 x 753 in two cells, shownWidth is 800, left is 320 -
    // 400 = -80, and top is 240 - 376 = -136.
    const int shownWidth = width / c.cells;
    const int left = 320 - shownWidth / 2, top = 240 - height / 2;
    int wrong = 0;
    for (int y = 0; y < 480; ++y) {
      for (int x = 0; x < 640; ++x) {
        // px and py give the screen pixel's position in the decoded image. Anything outside the
        // first cell must be black.
        const int px = x - left, py = y - top;
        uint32_t expected = kBlack;
        if (px >= 0 && px < shownWidth && py >= 0 && py < height) {
          // Rows are indexed with the full decoded width, because the first cell is the leftmost
          // shownWidth columns of every row.
          const size_t i = (static_cast<size_t>(py) * width + px) * 3;
          // The bytes are cast to uint8_t before shifting, because std::string's char may be
          // signed. A byte above 127 would otherwise sign-extend into the other channels.
          expected = static_cast<uint8_t>(rgb[i]) << 16 | static_cast<uint8_t>(rgb[i + 1]) << 8 |
                     static_cast<uint8_t>(rgb[i + 2]);
        }
        const uint32_t shown = result.screenshot.RgbAt(x, y);
        bool near = true;
        // Blue, green and red are compared one at a time against the case's tolerance. A pixel
        // counts as wrong if any channel is off by more.
        for (int shift : {0, 8, 16}) {
          const int difference = static_cast<int>((shown >> shift) & 255) - static_cast<int>((expected >> shift) & 255);
          near = near && std::abs(difference) <= c.tolerance;
        }
        // Only the first three bad pixels are reported, to keep the output short. wrong still
        // counts every one of them.
        if (!near && wrong++ < 3) {
          ADD_FAILURE() << "at " << x << "," << y << ": " << std::hex << shown << " for " << expected;
        }
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

TEST(SceneCommandsTest, BackgroundColourForms) {
  struct Case {
    const char* define;
    const char* start;
    uint32_t rgb;
  } cases[] = {
      {"", "bg #102030,1", 0x102030},
      {"", "bg white,1", kWhite},
      {"", "bg WHITE,1", kWhite},  // the word is read as a name
      {"", "bg white,1:bg black,1", kBlack},
      {"", "bg \"#405060\",1", 0x405060},
      {"", "bg \"white\",1", kWhite},
      {"", "mov $1,\"#708090\":bg $1,1", 0x708090},
      // Any other word is read again as a string expression.
      {"stralias wall,\"#a0b0c0\"\n", "bg wall,1", 0xA0B0C0},
  };
  for (const Case& c : cases) {
    // Two corners and the centre are probed, so a fill that covers only part of the screen fails.
    ExpectPixels(Show(Game(c.start, "", c.define)), {{0, 0, c.rgb}, {320, 240, c.rgb}, {639, 479, c.rgb}},
                 c.start);
  }
}

TEST(SceneCommandsTest, BackgroundWithBadColourDigitsIsAnError) {
  const char* kBadColour = "カラー指定が間違っています。HTMLと同じ形式（例：#75fe1b）で指定してください。";
  ExpectError(game_script::RunScript(Game("bg #12g456,1")), "構文エラー", kBadColour, 4);
  ExpectError(game_script::RunScript(Game("bg \"#12345\",1")), "構文エラー", kBadColour, 4);
}

TEST(SceneCommandsTest, BackgroundInsideTheBgaliaBox) {
  auto picture = Bmp(640, 480, [](int x, int y) { return x == 0 && y == 0 ? kGreen : kRed; });
  const Files files = {{"pic.bmp", picture}};
  // bgalia 100,50,200,100 is a box covering x 100..299 and y 50..149. The 640 x 480 image starts
  // at the box's corner and is cut at its edges, with black outside.
  ExpectPixels(Show(Game("bg \"pic.bmp\",1", "", "bgalia 100,50,200,100\n"), files),
               {{100, 50, kGreen}, {101, 50, kRed}, {99, 50, kBlack}, {100, 49, kBlack}, {299, 149, kRed},
                {300, 149, kBlack}, {299, 150, kBlack}},
               "image");
  // A colour background fills only the same box.
  ExpectPixels(Show(Game("bg white,1", "", "bgalia 100,50,200,100\n")),
               {{100, 50, kWhite}, {299, 149, kWhite}, {99, 50, kBlack}, {300, 150, kBlack}}, "colour");
}

TEST(SceneCommandsTest, BackgroundRemovesTheStandingImages) {
  const Files files = {{"man.bmp", Solid(100, 100, kRed)}};
  // A 100 x 100 image at c is centred at 320 and stands on the bottom edge, so 320,430 lies inside
  // it.
  ExpectPixels(Show(Game("ld c,\":c;man.bmp\",1"), files), {{320, 430, kRed}}, "standing shown");
  // The bg command takes the standing image away, and print 1 puts the result on the screen.
  ExpectPixels(Show(Game("ld c,\":c;man.bmp\",1\nbg black,1\nprint 1"), files), {{320, 430, kBlack}},
               "after bg");
}

TEST(SceneCommandsTest, RepaintShowsWhatAnEffectZeroLeftPending) {
  // With effect 0 the change is held back, and the screen is still black at exit.
  ExpectPixels(Show(Game("bg white,0")), {{320, 240, kBlack}}, "pending");
  ExpectPixels(Show(Game("bg white,0\nrepaint")), {{0, 0, kWhite}, {639, 479, kWhite}}, "repainted");
}

// Positions follow from the 201 x 100 image. l centres at 160 (160 - 100 = 60), r centres at 480
// (380), humanpos moves r's centre to 300 (200), and underline 300 gives a top of 300 - 100 = 200.
TEST(SceneCommandsTest, StandingImageStandsOnTheBaselineAtItsPosition) {
  struct Case {
    const char* define;
    const char* start;
    int left, top;
  } cases[] = {
      {"", "ld c,\":c;man.bmp\",1", 220, 380},  // 320 - 201 / 2, 480 - 100
      {"", "ld C,\":c;man.bmp\",1", 220, 380},
      {"", "ld l,\":c;man.bmp\",1", 60, 380},
      {"", "ld r,\":c;man.bmp\",1", 380, 380},
      {"humanpos 100,200,300\n", "ld r,\":c;man.bmp\",1", 200, 380},
      {"underline 300\n", "ld c,\":c;man.bmp\",1", 220, 200},
  };
  const Files files = {{"man.bmp", Solid(201, 100, kRed)}};
  for (const Case& c : cases) {
    // right is the inclusive last column of the 201-wide image, and middle is halfway down its 100
    // rows.
    const int right = c.left + 200, middle = c.top + 50;
    ExpectPixels(Show(Game(c.start, "", c.define), files),
                 {{c.left - 1, middle, kBlack}, {c.left, middle, kRed}, {right, middle, kRed},
                  {right + 1, middle, kBlack}, {c.left + 100, c.top - 1, kBlack}, {c.left + 100, c.top, kRed},
                  {c.left + 100, c.top + 99, kRed}},
                 std::string(c.define) + c.start);
  }
}

TEST(SceneCommandsTest, StandingImagesOfTheDefaultModeUseTheTopLeftKey) {
  // Green key at the top-left; the red body shows over a white background.
  auto man = Bmp(100, 100, [](int x, int y) { return x < 50 && y < 50 ? kGreen : kRed; });
  // The image is centred at 270..369 and 380..479. 280,390 falls in the green quarter, which is
  // keyed away to the white background. The other two probes land on red.
  ExpectPixels(Show(Game("bg white,1\nld c,\"man.bmp\",1"), {{"man.bmp", man}}),
               {{280, 390, kWhite}, {330, 390, kRed}, {280, 440, kRed}}, "keyed");
}

TEST(SceneCommandsTest, ClRemovesTheNamedStandingImages) {
  struct Case {
    const char* command;
    bool left, centre, right;
  } cases[] = {
      {"cl a,1", false, false, false},
      {"cl A,1", false, false, false},
      {"cl c,1", true, false, true},
      {"cl x,1", true, true, true},  // nothing removed, the effect still read
      {"ld x,1", true, true, true},  // nothing placed
      {"tal x,1", true, true, true},  // no opacity read, only the effect
  };
  const Files files = {{"l.bmp", Solid(100, 100, kRed)}, {"c.bmp", Solid(100, 100, kGreen)},
                       {"r.bmp", Solid(100, 100, kBlue)}};
  // l and c are loaded with effect 0 and r with effect 1, so that single effect shows all three at
  // 160, 320 and 480 before the case's command runs.
  const std::string setup = "ld l,\":c;l.bmp\",0\nld c,\":c;c.bmp\",0\nld r,\":c;r.bmp\",1\n";
  for (const Case& c : cases) {
    // The booleans say which of the three images must still show after the command.
    ExpectPixels(Show(Game(setup + c.command), files),
                 {{160, 430, c.left ? kRed : kBlack}, {320, 430, c.centre ? kGreen : kBlack},
                  {480, 430, c.right ? kBlue : kBlack}},
                 c.command);
  }
}

TEST(SceneCommandsTest, TalSetsTheClampedOpacityOfAStandingImage) {
  struct Case {
    const char* opacity;
    uint32_t rgb;
  } cases[] = {
      {"300", kWhite},
      {"255", kWhite},
      {"51", 0x333333},  // 51 / 255 of white over black
      {"0", kBlack},
      {"-5", kBlack},
  };
  const Files files = {{"man.bmp", Solid(100, 100, kWhite)}};
  for (const Case& c : cases) {
    // 51 / 255 of white over black is 0x333333, since 0x33 is 51. 300 is clamped to 255 and -5 to
    // 0.
    ExpectPixels(Show(Game(std::string("ld c,\":c;man.bmp\",1\ntal c,") + c.opacity + ",1"), files),
                 {{320, 430, c.rgb}}, c.opacity);
  }
}

TEST(SceneCommandsTest, HumanOrderPutsTheFirstLetterOnTop) {
  struct Case {
    const char* order;  // null: no humanorder
    uint32_t overlap;
  } cases[] = {
      {nullptr, kGreen},  // left, centre, right: the centre over the left
      {"lc", kRed},
      {"LC", kRed},
      {"cl", kGreen},
      {"r", kBlack},  // only the letters named are drawn
  };
  // 400 wide: the left one spans -40..359 and the centre one 120..519.
  const Files files = {{"l.bmp", Solid(400, 100, kRed)}, {"c.bmp", Solid(400, 100, kGreen)}};
  for (const Case& c : cases) {
    // The probe at 240,430 lies inside both images. The left one spans -40..359 and the centre one
    // 120..519.
    std::string start = "ld l,\":c;l.bmp\",0\nld c,\":c;c.bmp\",1\n";
    // The effect 1 after humanorder redraws the standing images in the new order.
    if (c.order) start += std::string("humanorder \"") + c.order + "\",1";
    ExpectPixels(Show(Game(start), files), {{240, 430, c.overlap}}, c.order ? c.order : "none");
  }
}

TEST(SceneCommandsTest, HumanzPutsSpritesAboveItOverTheStandingImages) {
  const Files files = {{"man.bmp", Solid(100, 100, kRed)}, {"sp.bmp", Solid(20, 20, kBlue)}};
  // The 20 x 20 sprite at 310,420 covers the probe at 320,430 inside the centre standing image.
  const std::string start = "ld c,\":c;man.bmp\",0\nlsp 600,\":c;sp.bmp\",310,420\nprint 1";
  ExpectPixels(Show(Game(start), files), {{320, 430, kRed}}, "default 499: sprite 600 under");
  // With the default setting sprite 600 is drawn under the standing image. With humanz 999 it is
  // drawn over it.
  ExpectPixels(Show(Game(start, "", "humanz 999\n"), files), {{320, 430, kBlue}}, "999: every sprite over");
}

TEST(SceneCommandsTest, DefineSettingsReportTheirErrors) {
  struct Case {
    std::string script;
    const char* caption;
    std::string message;
    int line;
  } cases[] = {
      {Game("", "", "humanz 1000\n"), "エラー", "humanz指定が範囲外です。", 2},
      {Game("", "", "humanz -1\n"), "エラー", "humanz指定が範囲外です。", 2},
      {Game("humanz 5"), "構文エラー", "不正な命令\"humanz\"です。", 4},
  };
  for (const Case& c : cases) ExpectError(game_script::RunScript(c.script), c.caption, c.message, c.line);
  // Both ends of the accepted range, 0 and 999, run without error.
  EXPECT_EQ(game_script::RunScript(Game("", "", "humanz 0\nhumanz 999\n")).exitStatus, 0);
}

TEST(SceneCommandsTest, TransModeWordSetsTheDefaultTransparency) {
  struct Case {
    const char* define;
    uint32_t rgb;  // a one-colour image: keyed away entirely unless opaque
  } cases[] = {
      {"", kBlack},
      {"transmode copy\n", kRed},
      {"transmode COPY\n", kRed},
      {"transmode copy\ntransmode sideways\n", kRed},  // an unknown word keeps the previous mode
      {"transmode copy\ntransmode leftup\n", kBlack},
  };
  const Files files = {{"man.bmp", Solid(100, 100, kRed)}};
  for (const Case& c : cases) {
    // Under the default keying a one-colour image is entirely key, so only the black screen shows.
    // copy draws it opaque, and an unknown word leaves copy in force.
    ExpectPixels(Show(Game("ld c,\"man.bmp\",1", "", c.define), files), {{320, 430, c.rgb}},
                 c.define);
  }
}

TEST(SceneCommandsTest, TransModeAlphaTakesTheRightHalfAsTheMask) {
  // Red colour half, black (opaque) mask half: only the 100-pixel colour half
  // shows, centred at 320.
  auto man = Bmp(200, 100, [](int x, int) { return x < 100 ? kRed : kBlack; });
  // The colour half is centred at 270..369. The columns just outside it, 269 and 370, show the
  // white background.
  ExpectPixels(Show(Game("bg white,1\nld c,\"man.bmp\",1", "", "transmode alpha\n"), {{"man.bmp", man}}),
               {{269, 430, kWhite}, {270, 430, kRed}, {369, 430, kRed}, {370, 430, kWhite}}, "alpha");
}

TEST(SceneCommandsTest, NotEraseManKeepsStandingImagesUnderAllSpHide) {
  const Files files = {{"man.bmp", Solid(100, 100, kRed)}};
  // allsphide hides the standing image too, unless the define block sets noteraseman.
  const std::string start = "ld c,\":c;man.bmp\",0\nallsphide\nprint 1";
  ExpectPixels(Show(Game(start), files), {{320, 430, kBlack}}, "hidden");
  ExpectPixels(Show(Game(start, "", "noteraseman\n"), files), {{320, 430, kRed}}, "noteraseman");
}

TEST(SceneCommandsTest, JpegModeRetriesABmpNameAsJpg) {
  const std::string start = "bg \"pic.bmp\",1";
  ExpectError(game_script::RunScript(Game(start)), "ロードエラー", "ファイルpic.bmpを開けません。", 4);
  // With jpegmode the caption changes and the message names pic.jpg. The extra define line moves
  // the start statement down one, so the reported script line is 5 instead of 4.
  ExpectError(game_script::RunScript(Game(start, "", "jpegmode\n")), "ロードエラー(JPEGMODE)", "pic.jpg", 5);
}

TEST(SceneCommandsTest, TheFiftyFirstSpiRowIsRefused) {
  std::string rows;
  // Fifty define rows with distinct names are accepted.
  for (int i = 0; i < 50; ++i) rows += "spi \"dec" + std::to_string(i) + ".dll|x" + std::to_string(i) + "\"\n";
  EXPECT_EQ(game_script::RunScript(Game("", "", rows)).exitStatus, 0);
  ExpectError(game_script::RunScript(Game("", "", rows + "spi \"more.dll|abc\"\n")), "エラー",
              "SPI設定が多すぎます。", 52);
}

TEST(SceneCommandsTest, SpiRowIsFoldedToLowerCase) {
  // The handler is called in process on the global imageLoadSettings. The table is emptied before
  // and after, so rows from other tests neither count here nor stay behind.
  ClearImagePlugins();
  InstallScriptText("\"Dec.DLL|BMP\"");
  FindCommand("spi")->handler();
  ASSERT_EQ(imageLoadSettings.imagePluginCount, 1);
  EXPECT_STREQ(imageLoadSettings.imagePlugins[0].c_str(), "dec.dll|bmp");
  ClearImagePlugins();
}

}  // namespace
