// The file commands in scripts: CSV bytes exactly, scrambled modes, fields,
// csveof, their errors, archive fall-backs with their temporary copies, and
// readfile, filecreate, fileremove, fileexist, getreg and getini.
#include <gtest/gtest.h>

#include <filesystem>

#include "archive/archive_index.h"
#include "archive/archive_settings.h"
#include "core/main_window.h"
#include "interpreter/csv_file.h"
#include "tests/archive/archive_writer.h"
#include "tests/interpreter/interpreter_host.h"
#include "tests/support/fixture_game.h"
#include "tests/support/game_folder.h"
#include "tests/support/headless_run.h"

// Runs the file commands inside the in-process interpreter host and checks what they read and
// write, byte for byte. The fixture binds each handler in fileCommands plus a minimal end, points
// tempDirPath at a fresh tmp folder, and clears the archive index. RunGame wraps a body in a
// *start label and an end and runs it, so one test can run several scripts in turn while
// variables, the CSV state and the archive flags carry over between them. The two confinement
// tests instead run whole fixture games headless inside a player folder and check which of the
// player's files stay untouched.
extern const CommandBindings fileCommands;

namespace interpreter_test {
namespace {

class FileCommands : public ::testing::Test {
 protected:
  // The host member is built, and resets every command binding, before SetUp runs, so the bindings
  // made here survive for the whole test. The end handler only sets quitRequested, which RunGame
  // clears before each run.
  void SetUp() override {
    for (const CommandBinding& b : fileCommands) BindCommandHandler(b.name, b.handler);
    BindCommandHandler("end", [] { quitRequested = 1; });
    // The stored path keeps a trailing slash, and snprintf cuts a longer path to the size of
    // tempDirPath. The archive tests check this folder to see that temporary copies are created
    // and then deleted.
    temp_ = (std::filesystem::current_path() / "tmp").string() + "/";
    std::filesystem::create_directory(temp_);
    std::snprintf(tempDirPath, sizeof tempDirPath, "%s", temp_.c_str());
    // Archives start cleared and off, so only a test that sets archivesOn itself reads from one.
    ClearArchiveIndex();
    archivesOn = 0;
  }
  // None of these globals is among those that ResetInterpreterState puts back. An open CSV file,
  // the archive switch, the temp path or a failure exit status would otherwise leak into the next
  // test.
  void TearDown() override {
    CloseCsvFile();
    archivesOn = 0;
    tempDirPath[0] = '\0';
    processExitStatus = 0;  // reported errors set the failure exit status
  }
  // A failed label build is reported through EXPECT, but the run still goes ahead. The result is
  // false when the run ended in a script error, whose caption and message stay in hostRecord.
  // quitRequested is cleared because the previous script's end left it at 1.
  bool RunGame(const std::string& body) {
    EXPECT_TRUE(host.SetScript("*start\n" + body + "\nend\n")) << host.ErrorMessage();
    quitRequested = 0;
    return host.Run(0);
  }
  static std::string Read(const std::string& file) { return test_support::ReadHostFile(file); }
  // XOR is its own inverse, so the same 0x3F mask both builds the expected scrambled bytes and
  // undoes them; for example 'a' (0x61) becomes 0x5E.
  static std::string Xor(std::string bytes) {
    for (char& c : bytes) c = static_cast<char>(c ^ 0x3F);
    return bytes;
  }

  InterpreterHost host;
  std::string temp_;
};

// Written lines are joined by CRLF with no break after the last. So csveof gives 0 after the first
// read and 1 after the second. An empty csvTempName shows that a plain file needed no archive
// copy.
TEST_F(FileCommands, TwoLinesWrittenAndReadBack) {
  ASSERT_TRUE(RunGame("csvopen \"out.csv\",\"w\"\ncsvwrite \"a\",1\ncsvwrite \"b\",2\ncsvclose"))
      << host.ErrorMessage();
  EXPECT_EQ(Read("out.csv"), "a,1\r\nb,2");
  ASSERT_TRUE(RunGame("csvopen \"out.csv\",\"r\"\ncsvread $1,%2\ncsveof %8\ncsvread $3,%4\ncsveof %9\ncsvclose"))
      << host.ErrorMessage();
  EXPECT_STREQ(strVars[1].c_str(), "a");
  EXPECT_EQ(numVars[2], 1);
  EXPECT_STREQ(strVars[3].c_str(), "b");
  EXPECT_EQ(numVars[4], 2);
  EXPECT_EQ(numVars[8], 0);
  EXPECT_EQ(numVars[9], 1) << "the file ends without a line break";
  EXPECT_TRUE(csvTempName.empty());
}

// Every byte is masked, including the Shift-JIS name, the minus sign and the line break. The rc
// read must restore a negative number and a field from the second line.
TEST_F(FileCommands, ScrambledModesXorEveryByte) {
  const std::string name = Sjis("名前");
  ASSERT_TRUE(RunGame("csvopen \"s.csv\",\"wc\"\ncsvwrite \"" + name + "\",-5\ncsvwrite 7\ncsvclose"));
  EXPECT_EQ(Read("s.csv"), Xor(name + ",-5\r\n7"));
  ASSERT_TRUE(RunGame("csvopen \"s.csv\",\"rc\"\ncsvread $1,%2,%3\ncsvclose"));
  EXPECT_EQ(std::string(strVars[1].c_str()), name);
  EXPECT_EQ(numVars[2], -5);
  EXPECT_EQ(numVars[3], 7);
}

// Blanks around 12 are dropped for a number, an empty field reads as 0, and the inner blank of x y
// is kept. The second line's first field is a lead byte whose trail byte is a comma, so it must
// not be split there. The aliases expand in csvwrite, and %1+1 with %1 = 12 writes 13.
TEST_F(FileCommands, FieldsBlanksAliasesAndTheEndOfFile) {
  host.WriteFile("f.csv", " 12 ,,x y\r\n\x82\x2C,z\r\n");
  AddNumAlias("score", 40);
  AddStrAlias("title", "t");
  ASSERT_TRUE(RunGame("csvopen \"f.csv\",\"r\"\ncsvread %1,%2,$3\ncsvread $4,$5\ncsveof %8\ncsvread $6\ncsveof %9\n"
                      "csvclose\ncsvopen \"g.csv\",\"w\"\ncsvwrite score,title,%1+1\ncsvclose"))
      << host.ErrorMessage();
  EXPECT_EQ(numVars[1], 12);
  EXPECT_EQ(numVars[2], 0) << "an empty field gives 0";
  EXPECT_STREQ(strVars[3].c_str(), "x y");
  EXPECT_STREQ(strVars[4].c_str(), "\x82\x2C") << "a double-byte character is taken whole";
  EXPECT_STREQ(strVars[5].c_str(), "z");
  EXPECT_EQ(numVars[8], 0) << "a final line break: the end comes with the next read";
  EXPECT_EQ(numVars[9], 1);
  EXPECT_EQ(Read("g.csv"), "40,t,13");
}

// The 600-byte field is cut to 511 bytes, but the reader still skips to its comma, so the next
// field is read intact.
TEST_F(FileCommands, LongFieldsAreCutAndReadOnToTheirEnd) {
  host.WriteFile("long.csv", std::string(600, 'x') + ",next");
  ASSERT_TRUE(RunGame("csvopen \"long.csv\",\"r\"\ncsvread $1,$2\ncsvclose"));
  EXPECT_EQ(std::string(strVars[1].c_str()), std::string(511, 'x'));
  EXPECT_STREQ(strVars[2].c_str(), "next");
}

// Each case has its own error message. CloseCsvFile runs before each case because some cases leave
// a file open, which would change the next case's error.
TEST_F(FileCommands, CsvErrors) {
  host.WriteFile("in.csv", "1");
  struct Case {
    const char* script;
    const char* caption;
    const char* message;  // UTF-8
  };
  const Case cases[] = {
      {"csvopen \"in.csv\",\"r\"\ncsvopen \"in.csv\",\"r\"", "エラー", "CSVファイルを二つ同時に開こうとしました。"},
      {"csvopen \"new.csv\",\"x\"", "エラー", "csvopenのモードはr、rc、w、wcのいずれかです。"},
      {"csvopen \"absent.csv\",\"r\"", "エラー", "csvファイルが開けません。"},
      {"csvread $1", "エラー", "csvファイルを開いていません。"},
      {"csvwrite 1", "エラー", "csvファイルを開いていません。"},
      {"csveof %1", "エラー", "csvファイルを開いていません。"},
      {"csveof 1", "構文エラー", "csveofの第一引数は数字変数です。"},
      {"csvopen \"in.csv\",\"r\"\ncsvread 1", "エラー", "csvreadの指定が間違っています。"},
      {"csvopen \"o.csv\",\"w\"\ncsvwrite ?1", "エラー", "csvwriteの指定が間違っています。"},
  };
  for (const Case& c : cases) {
    CloseCsvFile();
    EXPECT_FALSE(RunGame(c.script)) << c.script;
    EXPECT_EQ(host.ErrorCaption(), Sjis(c.caption)) << c.script;
    EXPECT_EQ(host.ErrorMessage(), Sjis(c.message)) << c.script;
  }
  EXPECT_FALSE(std::filesystem::exists("new.csv")) << "an unknown mode never truncates or creates a file";
  CloseCsvFile();
  // A 300-byte name is over the limit and fails before any file is opened.
  EXPECT_FALSE(RunGame("csvopen \"" + std::string(300, 'n') + "\",\"w\""));
  EXPECT_EQ(host.ErrorMessage(), Sjis("csvファイル名が長すぎます。"));
}

// The archive stores backslash paths. The script asks with upper-case backslashes and with
// lower-case forward slashes, so both lookups have to find the entry. While the CSV reads from a
// copy, csvTempActive is 1 and the temp folder holds a file. csvclose and readfile each delete
// their copy. With archives off, fileexist gives 0 and readfile leaves $4 as it was.
TEST_F(FileCommands, ReadingFallsBackToTheArchivesAndDeletesTheCopy) {
  WriteBytes("arc.oma", BuildArchive({{"data\\table.csv", 0, "k,9"}, {"text\\t.txt", 0, "x\r\ny"}}));
  archivesOn = 1;
  ASSERT_TRUE(RunGame("csvopen \"DATA\\TABLE.CSV\",\"r\"\ncsvread $1,%2\nfileexist %3,\"data/table.csv\""))
      << host.ErrorMessage();
  EXPECT_STREQ(strVars[1].c_str(), "k");
  EXPECT_EQ(numVars[2], 9);
  EXPECT_EQ(numVars[3], 1);
  EXPECT_EQ(csvTempActive, 1);
  EXPECT_FALSE(std::filesystem::is_empty(temp_));
  ASSERT_TRUE(RunGame("csvclose\nreadfile $4,\"text/t.txt\""));
  EXPECT_STREQ(strVars[4].c_str(), "x\r\ny");
  EXPECT_TRUE(std::filesystem::is_empty(temp_)) << "both temporary copies are deleted";
  archivesOn = 0;
  ASSERT_TRUE(RunGame("fileexist %3,\"data/table.csv\"\nreadfile $4,\"text/t.txt\""));
  EXPECT_EQ(numVars[3], 0) << "archives are asked only while on";
  EXPECT_STREQ(strVars[4].c_str(), "x\r\ny") << "no copy: the variable keeps its text";
}

// LINES.TXT must match lines.txt. filecreate on an existing file empties it. fileremove on a
// missing file is not an error, and fileexist gives 0 once the file is removed. Passing the wrong
// kind of variable fails with the named operand error.
TEST_F(FileCommands, ReadfileFilecreateFileremoveFileexist) {
  host.WriteFile("lines.txt", std::string("a\r\nb\0c", 6));
  host.WriteFile("full.txt", "content");
  ASSERT_TRUE(RunGame("readfile $1,\"LINES.TXT\"\nfilecreate \"full.txt\"\nfilecreate \"made.txt\"\n"
                      "fileremove \"lines.txt\"\nfileremove \"never.txt\"\nfileexist %2,\"made.txt\"\n"
                      "fileexist %3,\"lines.txt\""))
      << host.ErrorMessage();
  EXPECT_STREQ(strVars[1].c_str(), "a\r\nb") << "CR kept, the text ends at the first zero byte";
  EXPECT_EQ(Read("full.txt"), "");
  EXPECT_TRUE(std::filesystem::exists("made.txt"));
  EXPECT_EQ(numVars[2], 1);
  EXPECT_EQ(numVars[3], 0);
  EXPECT_FALSE(RunGame("readfile %1,\"x\""));
  EXPECT_EQ(host.ErrorMessage(), Sjis("readfileの第一引数は文字変数です。"));
  EXPECT_FALSE(RunGame("fileexist $1,\"x\""));
  EXPECT_EQ(host.ErrorCaption(), Sjis("エラー"));
  EXPECT_EQ(host.ErrorMessage(), Sjis("fileexistの第一引数は数字変数です。"));
}

// getreg is answered from ombrreg.ini in the game folder, matching section and key without regard
// to case and trimming blanks around the equals sign. A missing section, or a value of 256 bytes,
// gives an empty string. getini drops the quotes and surrounding blanks, takes width from Window
// rather than Other, and overwrites the preset old value. The last two scripts pass operands of
// the wrong kind and must fail.
TEST_F(FileCommands, GetregReadsTheStoreAndGetiniTheFile) {
  host.WriteFile("ombrreg.ini", "[Software\\Maker\\Game]\r\nInstallDir = C:\\Games\r\nLong=" + std::string(256, 'v') +
                                    "\r\n");
  host.WriteFile("game.ini", "; settings\n[Window]\nwidth=800\n title = \"My Game\" \n[Other]\nwidth=1\n");
  strVars[4].Assign("old");
  ASSERT_TRUE(RunGame("getreg $1,\"software\\maker\\game\",\"installdir\"\ngetreg $2,\"Software\\None\",\"x\"\n"
                      "getreg $3,\"Software\\Maker\\Game\",\"Long\"\ngetini $4,\"GAME.INI\",\"window\",\"TITLE\"\n"
                      "getini $5,\"game.ini\",\"Window\",\"width\"\ngetini $6,\"game.ini\",\"Window\",\"none\""))
      << host.ErrorMessage();
  EXPECT_STREQ(strVars[1].c_str(), "C:\\Games");
  EXPECT_STREQ(strVars[2].c_str(), "");
  EXPECT_STREQ(strVars[3].c_str(), "") << "a value over 255 bytes cannot be read";
  EXPECT_STREQ(strVars[4].c_str(), "My Game");
  EXPECT_STREQ(strVars[5].c_str(), "800");
  EXPECT_STREQ(strVars[6].c_str(), "");
  for (const char* bad : {"getreg %1,\"a\",\"b\"", "getini 1,\"a\",\"b\",\"c\""}) EXPECT_FALSE(RunGame(bad)) << bad;
}

// Downloaded games may name files beside their folder: none is read,
// tested, removed or created there, while a ".." that stays inside works.
TEST(FileCommandsConfined, NamesClimbingOutOfTheGameFolderFindNothing) {
  test_support::GameFolder player;
  // The game is copied into a subfolder, and the player's files are written beside it. The checks
  // need only that victim.dat keeps its text, that nothing is created beside the game, and that
  // the single box is the CSV open failure.
  const std::string game = test_support::CopyFixtureGame("interpreter/hostile_games/climbing_names", player, "game");
  player.Write("outside.dat", "secret");
  player.Write("outside.ini", "[s]\nk=secret\n");
  player.Write("victim.dat", "keep me");
  test_support::HeadlessOptions options;
  options.screenshot = false;
  const test_support::HeadlessResult run = test_support::RunHeadless(game, options);
  EXPECT_EQ(run.Variable("$1"), "");
  EXPECT_EQ(run.Variable("$2"), "inside");
  EXPECT_EQ(run.Variable("%1"), "0");
  EXPECT_EQ(run.Variable("%2"), "1");
  EXPECT_EQ(run.Variable("$3"), "");
  EXPECT_EQ(player.Read("victim.dat"), "keep me");
  EXPECT_FALSE(player.Exists("created.dat"));
  EXPECT_FALSE(player.Exists("written.csv"));
  ASSERT_EQ(run.boxes.size(), 1u) << run.output;
  EXPECT_EQ(run.boxes[0].caption, "エラー");
  EXPECT_EQ(run.boxes[0].text.substr(0, run.boxes[0].text.find('\n')), "csvファイルが開けません。");
}

// The same through links the game ships: links leading to the player's files
// find nothing and touch nothing there, a link within the game works.
TEST(FileCommandsConfined, LinksLeadingOutOfTheGameFolderFindNothing) {
  test_support::GameFolder player;
  const std::string game = test_support::CopyFixtureGame("interpreter/hostile_games/linked_names", player, "game");
  player.Write("outside.dat", "secret");
  player.Write("outside.ini", "[s]\nk=secret\n");
  player.Write("victim.dat", "keep me");
  namespace fs = std::filesystem;
  // Two relative links point at player files, one absolute link points at the whole player folder,
  // and inner points at sub inside the game. The file expected under game/sub shows that writing
  // within the game still works.
  fs::create_symlink("../outside.dat", game + "/secret.dat");
  fs::create_symlink("../victim.dat", game + "/planted.dat");
  fs::create_symlink(player.Path(), game + "/elsewhere");
  fs::create_symlink("sub", game + "/inner");
  test_support::HeadlessOptions options;
  options.screenshot = false;
  const test_support::HeadlessResult run = test_support::RunHeadless(game, options);
  EXPECT_EQ(run.Variable("$1"), "");
  EXPECT_EQ(run.Variable("$2"), "");
  EXPECT_EQ(run.Variable("$3"), "inside");
  EXPECT_EQ(run.Variable("%1"), "0");
  EXPECT_EQ(run.Variable("%2"), "1");
  EXPECT_EQ(run.Variable("$4"), "");
  EXPECT_EQ(player.Read("victim.dat"), "keep me");
  EXPECT_FALSE(player.Exists("created.dat"));
  EXPECT_FALSE(player.Exists("written.csv"));
  EXPECT_TRUE(player.Exists("game/sub/made.dat"));
  ASSERT_EQ(run.boxes.size(), 1u) << run.output;
  EXPECT_EQ(run.boxes[0].text.substr(0, run.boxes[0].text.find('\n')), "csvファイルが開けません。");
}

}  // namespace
}  // namespace interpreter_test
