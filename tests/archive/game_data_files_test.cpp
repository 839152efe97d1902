// Game files a few KB on disk that claim 3 GiB (sparse files): every loader
// refuses them from their length alone, as it treats a file it cannot read,
// at once, in a process limited to 1.5 GB of address space.
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/bounded_run.h"
#include "tests/support/game_folder.h"
#include "tests/support/game_script.h"
#include "tests/support/script_text.h"

namespace {

constexpr uintmax_t kClaimed = uintmax_t{3} << 30;

struct LongFileCase {
  const char* file;
  const char* make;     // the shell command that writes the file's real start
  const char* command;  // the statement that reads it
  const char* caption;  // the error box it ends with, or null when the script goes on
  const char* message;
};

void PrintTo(const LongFileCase& c, std::ostream* os) { *os << c.command; }

// The files come from independent tools; each is then stretched to 3 GiB.
constexpr const char* kWave = "sox -n -r 44100 -c 1 -b 16 w.wav synth 0.2 sine 440";
constexpr const char* kOgg = "ffmpeg -v error -y -f lavfi -i sine=frequency=440:duration=0.2 o.ogg";
constexpr const char* kMp3 = "ffmpeg -v error -y -f lavfi -i sine=frequency=440:duration=0.2 m.mp3";
constexpr const char* kMidi = "printf 'MThd\\0\\0\\0\\6\\0\\0\\0\\1\\0\\140MTrk\\0\\0\\0\\4\\0\\377\\57\\0' > m.mid";
constexpr const char* kBmp = "convert -size 8x8 xc:red p.bmp";
constexpr const char* kJpeg = "convert -size 8x8 xc:red p.jpg";
constexpr const char* kCursor = "convert -size 8x8 xc:red c.ico";
constexpr const char* kIni = "printf '[a]\\r\\nb=c\\r\\n' > s.ini";
constexpr const char* kRegistry = "printf '[key]\\r\\nvalue=x\\r\\n' > ombrreg.ini";
constexpr const char* kLoadError = "ロードエラー";

// A file on disk that the music stream or the waveaudio and MIDI devices
// cannot read plays nothing, as they do with any file they cannot open; a
// channel load fails silently; a form that needs the Ogg decoder's DLL or a
// plug-in row (`dwaveload` of Ogg, MP3 on a channel) is reported as it is
// for any file that DLL cannot open.
const LongFileCase kCases[] = {
    {"w.wav", kWave, "bgm \"w.wav\"", nullptr, nullptr},
    {"o.ogg", kOgg, "bgm \"o.ogg\"", nullptr, nullptr},
    {"m.mp3", kMp3, "bgm \"m.mp3\"", nullptr, nullptr},
    {"m.mid", kMidi, "mp3 \"m.mid\"", nullptr, nullptr},
    {"m.mid", kMidi, "play \"m.mid\"", nullptr, nullptr},
    {"w.wav", kWave, "wave \"w.wav\"", nullptr, nullptr},
    {"w.wav", kWave, "dwave 1,\"w.wav\"", nullptr, nullptr},
    {"o.ogg", kOgg, "dwave 1,\"o.ogg\"", nullptr, nullptr},
    {"m.mp3", kMp3, "dwave 1,\"m.mp3\"", kLoadError, "ファイルm.mp3を開けません。"},
    {"w.wav", kWave, "dwaveload 1,\"w.wav\"", nullptr, nullptr},
    {"o.ogg", kOgg, "dwaveload 1,\"o.ogg\"", kLoadError, "ファイルo.oggを開けません。"},
    {"m.mp3", kMp3, "dwaveload 1,\"m.mp3\"", kLoadError, "ファイルm.mp3を開けません。"},
    {"p.bmp", kBmp, "bg \"p.bmp\",1", "エラー", "ロード失敗!"},
    {"p.jpg", kJpeg, "bg \"p.jpg\",1", "エラー", "JPEGがロード出来ません。OLEが使えません"},
    {"c.ico", kCursor, "mousecursor \"c.ico\"", nullptr, nullptr},
    {"s.ini", kIni, "getini $1,\"s.ini\",\"a\",\"b\"", nullptr, nullptr},
    {"ombrreg.ini", kRegistry, "getreg $1,\"key\",\"value\"", nullptr, nullptr},
};

class LongFileTest : public ::testing::TestWithParam<LongFileCase> {};

TEST_P(LongFileTest, AFileClaimingGigabytesIsNotRead) {
  const LongFileCase& c = GetParam();
  test_support::GameFolder game;
  const std::string command = std::string("cd '") + game.Path() + "' && " + c.make + " >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) GTEST_SKIP() << "cannot make the file: " << c.make;
  std::filesystem::resize_file(game.PathOf(c.file), kClaimed);
  game.Write("0.txt", test_support::ShiftJisScript(game_script::Game(
                          std::string("resettimer\nmov $1,\"unread\"\n") + c.command + "\nwaittimer 500\ngettimer %1")));
  test_support::HeadlessOptions options;
  options.screenshot = false;
  options.extraArguments = {"--max-real-ms", "20000"};
  const test_support::HeadlessResult run = test_support::RunBounded(game.Path(), options);
  if (c.caption) {
    game_script::ExpectError(run, c.caption, c.message, 6);
    return;
  }
  ASSERT_EQ(run.exitStatus, 0) << run.output;
  EXPECT_TRUE(run.boxes.empty());
  EXPECT_GE(std::stol(run.Variable("%1")), 500);
  EXPECT_LT(std::stol(run.Variable("%1")), 550);
  if (std::string(c.command).rfind("get", 0) == 0) {
    EXPECT_EQ(run.Variable("$1"), "");
  }
}

INSTANTIATE_TEST_SUITE_P(HostileFiles, LongFileTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<LongFileCase>& info) {
                           std::string name = info.param.command;
                           name = name.substr(0, name.find(' ')) + "_" + info.param.file;
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

// A 3 GiB script file once ended the engine with std::bad_alloc at start. It
// is now a file that cannot be read: the script is the empty lines of the
// missing numbers, and the start fails at its first label.
TEST(HostileFiles, AScriptFileClaimingGigabytesIsNotRead) {
  test_support::GameFolder game;
  game.Write("0.txt", test_support::ShiftJisScript(game_script::Game("")));
  std::filesystem::resize_file(game.PathOf("0.txt"), kClaimed);
  test_support::HeadlessOptions options;
  options.screenshot = false;
  const test_support::HeadlessResult run = test_support::RunBounded(game.Path(), options);
  game_script::ExpectError(run, "ラベルエラー", "ラベル*defineは存在しません", 1);
}

}  // namespace
