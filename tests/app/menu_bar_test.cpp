// The menu bar as a player uses it in a headless run: the bar's texts and
// check marks, what a pick changes (the display, the settings kept in
// envdata), the define block's own bar and the script's menu commands.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "core/input_flags.h"
#include "tests/support/game_folder.h"
#include "tests/support/game_script.h"
#include "tests/support/headless_run.h"
#include "tests/support/script_text.h"

namespace {

using test_support::GameFolder;
using test_support::HeadlessOptions;
using test_support::HeadlessResult;

// One run's observations: the headless result, the bar as dumped at the end, and the envdata file
// the engine wrote; each string is empty when its file was not written.
struct MenuRun {
  HeadlessResult result;
  std::string menu;     // the --dump-menu text
  std::string envdata;  // the envdata bytes the run left
};

// The folder is passed in so a second call can start from the envdata the first left behind;
// --dump-menu makes the engine write its bar to menu.txt.
MenuRun PlayWithMenu(GameFolder& game, const std::string& script, const std::string& events = "") {
  game.Write("0.txt", test_support::ShiftJisScript(script));
  HeadlessOptions options;
  options.events = events;
  options.screenshot = false;
  options.maxMs = 20000;
  options.extraArguments = {"--dump-menu", game.PathOf("menu.txt")};
  MenuRun run;
  run.result = test_support::RunHeadless(game.Path(), options);
  run.menu = game.Exists("menu.txt") ? game.Read("menu.txt") : "";
  run.envdata = game.Exists("envdata") ? game.Read("envdata") : "";
  return run;
}

MenuRun PlayWithMenu(const std::string& script, const std::string& events = "") {
  GameFolder game;
  return PlayWithMenu(game, script, events);
}

// The dump without the installed faces' rows, which differ between machines.
std::string WithoutFontRows(const std::string& dump) {
  std::istringstream in(dump);
  std::string line, out;
  // Font rows carry identifiers of one to three digits, so `  0 "face"` is dropped while `  40004
  // "デフォルト" checked`, with five digits, is kept.
  static const std::regex fontRow(R"(^  \d{1,3} ".*)");
  while (std::getline(in, line))
    if (!std::regex_match(line, fontRow)) out += line + "\n";
  return out;
}

// The line of the item with that command in the dump, without its indent.
std::string ItemLine(const std::string& dump, int id) {
  std::istringstream in(dump);
  std::string line;
  while (std::getline(in, line)) {
    size_t start = line.find_first_not_of(' ');
    // The identifier plus a space must start the line's text, so id 4 does not match `40004 "..."`
    // and id 0 matches only a row numbered 0.
    if (start != std::string::npos && line.compare(start, std::to_string(id).size() + 1, std::to_string(id) + " ") == 0)
      return line.substr(start);
  }
  return "";
}

bool Checked(const std::string& dump, int id) {
  const std::string line = ItemLine(dump, id);
  // An unmatched id gives an empty line and so false; otherwise the mark is the word checked just
  // after the closing quote.
  return line.size() >= 8 && line.find("\" checked") != std::string::npos;
}

// envdata read by the layout: 32-bit little-endian integers, NUL-ended strings.
struct EnvFields {
  int32_t full, sound, textSpeed, pageMode;
  std::string face;
  int32_t cd;
  std::string drive;
  int32_t voice, effect, music, readSkip, duck;
  std::string saveDir;
  int32_t autoWait;
  // The count of bytes the reader consumed, so a test can tell that nothing trails the last field.
  size_t size;
};

EnvFields ReadEnv(const std::string& bytes) {
  size_t at = 0;
  auto integer = [&] {
    uint32_t v = 0;
    // Little-endian: the bytes 9F 86 01 00 give 0x0001869F, which is 99999. bytes.at throws when
    // the data runs out, so a short file fails the test rather than being read past its end.
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(bytes.at(at++))) << (8 * i);
    return static_cast<int32_t>(v);
  };
  auto text = [&] {
    // Takes the bytes up to the next NUL and moves past that NUL.
    size_t end = bytes.find('\0', at);
    std::string s = bytes.substr(at, end - at);
    at = end + 1;
    return s;
  };
  EnvFields f{};
  f.full = integer();
  f.sound = integer();
  f.textSpeed = integer();
  f.pageMode = integer();
  f.face = text();
  f.cd = integer();
  f.drive = text();
  f.voice = integer();
  f.effect = integer();
  f.music = integer();
  f.readSkip = integer();
  f.duck = integer();
  f.saveDir = text();
  f.autoWait = integer();
  f.size = at;
  return f;
}

std::string Int(int32_t v) {
  std::string s(4, '\0');
  // The inverse of ReadEnv's integer reader: 99999 becomes 9F 86 01 00, and -7 becomes its
  // two's-complement bytes F9 FF FF FF.
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
  return s;
}
std::string Str(const std::string& s) { return s + std::string(1, '\0'); }

// Stops at a click wait until the events end it at 3000 ms.
constexpr const char* kWaitForEvents = "*define\ngame\n*start\n待つ@\nend\n";
// The click at 3000 ms ends the click wait of kWaitForEvents, after the menu events the tests
// place before it.
constexpr const char* kEndWait = "3000 click\n";

TEST(MenuBarTest, TheResourceBarHasItsTextsIdentifiersAndMarks) {
  MenuRun run = PlayWithMenu("*define\ngame\n*start\nend\n");
  EXPECT_EQ(run.result.exitStatus, 0) << run.result.output;
  // With no envdata in the folder, the bar shows its defaults: window mode, the default face and
  // display, normal speed, sound on and CD-DA play on.
  EXPECT_EQ(WithoutFontRows(run.menu),
            "popup \"画面\"\n"
            "  40002 \"フルスクリーン\"\n"
            "  40003 \"ウィンドウ\" checked\n"
            "popup \"フォント\"\n"
            "  40004 \"デフォルト\" checked\n"
            "popup \"表示形式\"\n"
            "  40008 \"デフォルト\" checked\n"
            "  40007 \"一ページごと\"\n"
            "popup \"文字速度\"\n"
            "  40014 \"低速\"\n"
            "  40015 \"普通\" checked\n"
            "  40016 \"高速\"\n"
            "popup \"ボリューム\"\n"
            "  40017 \"オン\" checked\n"
            "  40018 \"オフ\"\n"
            "  40024 \"ボリューム\"\n"
            "40006 \"選択肢まで進む\"\n"
            "40019 \"オートモード\"\n"
            "popup \"CD-DA\"\n"
            "  40020 \"演奏ドライブ選択\"\n"
            "  popup \"CD-DA再生\"\n"
            "    40021 \"オン\" checked\n"
            "    40022 \"オフ\"\n"
            "40005 \"バージョン情報\"\n"
            "40001 \"終了\"\n");
}

TEST(MenuBarTest, PicksMoveTheirGroupsMarksAndAreKeptInEnvdata) {
  MenuRun run = PlayWithMenu(kWaitForEvents,
                             "1000 menu 40014\n1100 menu 40007\n1200 menu 40018\n1300 menu 40022\n"
                             "1400 menu 40016\n" + std::string(kEndWait));
  ASSERT_EQ(run.result.exitStatus, 0) << run.result.output;
  // Within a group the last pick wins: 40014 then 40016 leaves only the fast item checked.
  for (int id : {40016, 40007, 40018, 40022}) EXPECT_TRUE(Checked(run.menu, id)) << id;
  for (int id : {40014, 40015, 40008, 40017, 40021}) EXPECT_FALSE(Checked(run.menu, id)) << id;
  EnvFields env = ReadEnv(run.envdata);
  EXPECT_EQ(env.size, run.envdata.size());
  EXPECT_EQ(env.full, 0);
  EXPECT_EQ(env.sound, 0);
  // From this test and the envdata test below, fast is stored as 2 and low as 0; page mode is
  // stored as 1, and sound off and CD-DA off as 0.
  EXPECT_EQ(env.textSpeed, 2);
  EXPECT_EQ(env.pageMode, 1);
  EXPECT_EQ(env.cd, 0);
  EXPECT_EQ(env.face, test_support::Sjis("ＭＳ ゴシック"));
}

TEST(MenuBarTest, FullScreenAndWindowSwitchTheDisplay) {
  MenuRun run = PlayWithMenu("*define\ngame\n*start\nあ@\nisfull %1\nい@\nisfull %2\nend\n",
                             "1500 menu 40002\n2000 click\n2500 menu 40003\n3000 click\n");
  ASSERT_EQ(run.result.exitStatus, 0) << run.result.output;
  // The pick at 1500 ms lands while あ@ waits, so isfull after the click at 2000 sees full screen;
  // the window pick at 2500 comes before the click that leads to %2.
  EXPECT_EQ(run.result.Variable("%1"), "1");
  EXPECT_EQ(run.result.Variable("%2"), "0");
  EXPECT_TRUE(Checked(run.menu, 40003));
  EXPECT_FALSE(Checked(run.menu, 40002));
}

TEST(MenuBarTest, AFontRowBecomesTheNextFaceAndIsRestoredNextRun) {
  GameFolder game;
  MenuRun first = PlayWithMenu(game, kWaitForEvents, "1000 menu 0\n" + std::string(kEndWait));
  ASSERT_EQ(first.result.exitStatus, 0) << first.result.output;
  // Picking id 0 at 1000 ms selects the row numbered 0, so the test needs at least one installed
  // face to have anything to pick.
  const std::string row = ItemLine(first.menu, 0);
  ASSERT_FALSE(row.empty()) << "no installed fixed-pitch Japanese face";
  EXPECT_TRUE(Checked(first.menu, 0));
  EXPECT_FALSE(Checked(first.menu, 40004));
  // The row reads 0 "face" ..., so the name starts at index 3, after the id, the space and the
  // quote, and ends at the next quote.
  const std::string face = row.substr(3, row.find('"', 3) - 3);
  EXPECT_EQ(ReadEnv(first.envdata).face, test_support::Sjis(face));

  // The same folder now holds the first run's envdata, so the second run starts with that face
  // checked again without a pick.
  MenuRun second = PlayWithMenu(game, "*define\ngame\n*start\nend\n");
  ASSERT_EQ(second.result.exitStatus, 0) << second.result.output;
  EXPECT_TRUE(Checked(second.menu, 0));
  EXPECT_FALSE(Checked(second.menu, 40004));
  EXPECT_EQ(ItemLine(second.menu, 0), ItemLine(first.menu, 0)) << "the font rows are listed once";
}

TEST(MenuBarTest, AFontPickChangesTheFaceOfTheNextPage) {
  // Each call renders in its own folder. The click at 1500 ms moves past the first page, so the
  // text after the page break is drawn with the face picked at 1000 ms.
  auto page = [](const std::string& events) {
    GameFolder game;
    game.Write("0.txt", test_support::ShiftJisScript("*define\ngame\n*start\nあ\\\n漢字の形と線@\nend\n"));
    HeadlessOptions options;
    options.events = events + "1500 click\n";
    options.maxMs = 4000;
    return test_support::RunHeadless(game.Path(), options).screenshot;
  };
  const auto byDefault = page("1000 menu 40004\n");
  const auto otherFace = page("1000 menu 1\n");
  ASSERT_FALSE(byDefault.pixels.empty());
  EXPECT_NE(byDefault.pixels, otherFace.pixels) << "the second installed face draws the page";
}

TEST(MenuBarTest, EnvdataWrittenByOneRunRestoresTheNextRun) {
  GameFolder game;
  // Full screen 1, sound 0, text speed 0, page mode 1, empty face, CD-DA 0, empty drive, volumes
  // 10, 20 and 30, read skip 0, duck 1, empty save folder and an auto wait of 99999.
  game.Write("envdata", Int(1) + Int(0) + Int(0) + Int(1) + Str("") + Int(0) + Str("") + Int(10) + Int(20) +
                            Int(30) + Int(0) + Int(1) + Str("") + Int(99999));
  MenuRun run = PlayWithMenu(game, "*define\ngame\n*start\nisfull %1\nmenu_window\nend\n");
  ASSERT_EQ(run.result.exitStatus, 0) << run.result.output;
  EXPECT_EQ(run.result.Variable("%1"), "1");
  // menu_window ran after isfull, so the window item is checked; the other marks follow the file:
  // sound off, low speed, page mode and CD-DA off.
  for (int id : {40003, 40018, 40014, 40007, 40022}) EXPECT_TRUE(Checked(run.menu, id)) << id;
  EnvFields env = ReadEnv(run.envdata);
  EXPECT_EQ(env.voice, 10);
  EXPECT_EQ(env.effect, 20);
  EXPECT_EQ(env.music, 30);
  EXPECT_EQ(env.duck, 1);
  EXPECT_EQ(env.autoWait, 99999) << "a wait of 0 is kept as 99999";
  EXPECT_EQ(env.sound, 0);
  EXPECT_EQ(env.pageMode, 1);
}

// name becomes the test's name; voice, effect and music are the volumes expected in the envdata
// the engine rewrites.
struct DamagedEnvdata {
  const char* name;
  std::string bytes;
  int voice, effect, music;
};

class DamagedEnvdataTest : public ::testing::TestWithParam<DamagedEnvdata> {};

TEST_P(DamagedEnvdataTest, IsBoundedAndClamped) {
  const DamagedEnvdata& c = GetParam();
  GameFolder game;
  game.Write("envdata", c.bytes);
  MenuRun run = PlayWithMenu(game, "*define\ngame\n*start\nend\n");
  ASSERT_EQ(run.result.exitStatus, 0) << run.result.output;
  EnvFields env = ReadEnv(run.envdata);
  EXPECT_EQ(env.voice, c.voice);
  EXPECT_EQ(env.effect, c.effect);
  EXPECT_EQ(env.music, c.music);
  // Whatever the input, each rewritten string stays within 255 bytes.
  EXPECT_LE(env.face.size(), 255u);
  EXPECT_LE(env.drive.size(), 255u);
  EXPECT_LE(env.saveDir.size(), 255u);
}

// Volumes are clamped to 0..100, so 500, -7 and 101 become 100, 0 and 100; a 5000-byte face with
// no NUL, and a file of only eight bytes, both leave every volume at 0.
INSTANTIATE_TEST_SUITE_P(
    Files, DamagedEnvdataTest,
    ::testing::Values(DamagedEnvdata{"volumes out of range",
                                     Int(0) + Int(1) + Int(1) + Int(0) + Str("") + Int(1) + Str("") + Int(500) +
                                         Int(-7) + Int(101) + Int(1) + Int(0) + Str("") + Int(0),
                                     100, 0, 100},
                      DamagedEnvdata{"strings without an end", Int(0) + Int(1) + Int(1) + Int(0) + std::string(5000, 'A'),
                                     0, 0, 0},
                      DamagedEnvdata{"a short file", Int(0) + Int(1), 0, 0, 0}),
    [](const ::testing::TestParamInfo<DamagedEnvdata>& info) {
      // Parameter names may hold only letters, digits and underscores, so the spaces are replaced:
      // "a short file" becomes a_short_file.
      std::string name = info.param.name;
      for (char& c : name)
        if (c == ' ') c = '_';
      return name;
    });

TEST(MenuBarTest, ADefineBlockBuildsItsOwnBar) {
  MenuRun run = PlayWithMenu(
      "*define\nresetmenu\ninsertmenu \"終わる\",end\ninsertmenu \"設定\",sub\ninsertmenu \"速く\",TextFast,1\n"
      "insertmenu \"戻す\",ReSeT\ninsertmenu \"字\",font\ninsertmenu \"x\",end,5\ngame\n*start\nend\n");
  ASSERT_EQ(run.result.exitStatus, 0) << run.result.output;
  // Top-level items come out last inserted first. sub made the 設定 popup that holds 速く, font made a
  // font popup with its default row, keywords match in any case (ReSeT is 40028), and the item "x"
  // does not appear.
  EXPECT_EQ(WithoutFontRows(run.menu),
            "popup \"字\"\n"
            "  40004 \"デフォルト\" checked\n"
            "40028 \"戻す\"\n"
            "popup \"設定\"\n"
            "  40016 \"速く\"\n"
            "40001 \"終わる\"\n");
}

TEST(MenuBarTest, DeleteMenuAndKillMenuTakeTheBarOrAnItemAway) {
  MenuRun deleted = PlayWithMenu("*define\ndeletemenu\ngame\n*start\nend\n", "0 key alt\n");
  ASSERT_EQ(deleted.result.exitStatus, 0) << deleted.result.output;
  // deletemenu leaves nothing to dump, even after the Alt key event at 0 ms.
  EXPECT_EQ(deleted.menu, "");
  // The three killmenu calls take away the font popup and the version item while the end item
  // stays.
  MenuRun killed = PlayWithMenu("*define\nkillmenu 1\nkillmenu 7\nkillmenu 40\ngame\n*start\nend\n");
  ASSERT_EQ(killed.result.exitStatus, 0) << killed.result.output;
  EXPECT_EQ(killed.menu.find("フォント"), std::string::npos);
  EXPECT_EQ(killed.menu.find("40005"), std::string::npos);
  EXPECT_NE(killed.menu.find("40001"), std::string::npos);
}

TEST(MenuBarTest, ScriptMenuCommandsActAsPicks) {
  MenuRun run = PlayWithMenu("*define\ngame\n*start\nmenu_click_page\nmenu_cd_off\nmenu_full\nisfull %1\n"
                             "menu_window\nisfull %2\nmenu_end\n待つ@\n",
                             "0 answer yes\n");
  // menu_end's confirmation, answered Yes by the event at 0 ms, is the only box of the run.
  EXPECT_EQ(run.result.exitStatus, 0) << run.result.output;
  EXPECT_EQ(run.result.Variable("%1"), "1");
  EXPECT_EQ(run.result.Variable("%2"), "0");
  EXPECT_TRUE(Checked(run.menu, 40007));
  EXPECT_TRUE(Checked(run.menu, 40022));
  ASSERT_EQ(run.result.boxes.size(), 1u);
  EXPECT_EQ(run.result.boxes[0].caption, "終了確認");
}

TEST(MenuBarTest, VersionAndResetAskThePlayer) {
  MenuRun run = PlayWithMenu(
      "*define\nversionstr \"版1\",\"作者\"\nresetmenu\ninsertmenu \"r\",reset\ninsertmenu \"v\",version\ngame\n"
      "*start\ninc %300\n待つ@\nend\n",
      "1000 menu 40005\n1200 answer yes\n1300 menu 40028\n" + std::string(kEndWait));
  EXPECT_EQ(run.result.exitStatus, 0) << run.result.output;
  ASSERT_EQ(run.result.boxes.size(), 2u);
  EXPECT_EQ(run.result.boxes[0].caption, "バージョン情報");
  EXPECT_EQ(run.result.boxes[0].text, "版1\n作者");
  EXPECT_EQ(run.result.boxes[1].caption, "リセット確認");
  EXPECT_EQ(run.result.boxes[1].text, "リセットしますか？");
  EXPECT_EQ(run.result.boxes[1].buttons, "yesno");
  // inc %300 runs once per pass through *start, so 2 means the Yes to the reset box restarted the
  // game once.
  EXPECT_EQ(run.result.Variable("%300"), "2") << "yes started the game again";
}

TEST(MenuBarTest, MenuErrorsEndTheRun) {
  using game_script::ExpectError;
  using game_script::RunScript;
  struct Case {
    const char* define;
    const char* message;
    int line;
  } cases[] = {
      {"resetmenu\nresetmenu\n", "resetmenuは一度だけしか使えません。", 3},
      {"insertmenu \"a\",end\n", "resetmenuを使わないとメニューをカスタムできません。", 2},
      {"resetmenu\ninsertmenu \"a\",nosuch\n", "メニューカスタマイズ指定が間違っています。", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.define);
    ExpectError(RunScript(std::string("*define\n") + c.define + "game\n*start\nend\n"), "エラー", c.message, c.line);
  }
}

TEST(MenuBarTest, TheVolumeDialogSetsTheVolumesKeptInEnvdata) {
  MenuRun run = PlayWithMenu(kWaitForEvents,
                             "1000 menu 40024\n1100 control 1006 40\n1200 control 1007 55\n1300 control 1008 70\n"
                             "1400 answer cancel\n" + std::string(kEndWait));
  // The dialog's controls 1006, 1007 and 1008 set voice, effect and music, and the values reach
  // envdata even though the dialog closes with Cancel.
  ASSERT_EQ(run.result.exitStatus, 0) << run.result.output;
  EnvFields env = ReadEnv(run.envdata);
  EXPECT_EQ(env.voice, 40);
  EXPECT_EQ(env.effect, 55);
  EXPECT_EQ(env.music, 70);
}

// Esc is the dialog's close button here as on the desktop.
TEST(MenuBarTest, EscClosesTheVolumeDialog) {
  MenuRun run = PlayWithMenu(kWaitForEvents, "1000 menu 40024\n1100 control 1006 40\n1400 key esc\n" +
                                                 std::string(kEndWait));
  ASSERT_EQ(run.result.exitStatus, 0) << run.result.output;
  // Closing with Esc keeps the voice value set before it, as Cancel does in the previous test.
  EXPECT_EQ(ReadEnv(run.envdata).voice, 40);
}

}  // namespace
