// Global variables across runs: gloval.sav written with globalon only, read
// at the next start, its byte layout, the save folder, a short file, and the
// persistent files read no further than their layouts reach.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "interpreter/script_buffer.h"
#include "interpreter/variables.h"
#include "persist/persistent_data.h"
#include "tests/graphics/bmp_fixture.h"
#include "tests/persist/play_script.h"
#include "tests/support/bounded_run.h"
#include "tests/support/game_folder.h"
#include "tests/support/game_script.h"
#include "tests/support/headless_run.h"
#include "tests/support/script_text.h"

namespace {

using game_script::Game;
using test_support::GameFolder;
using test_support::HeadlessOptions;
using test_support::HeadlessResult;

using persist_test::Play;

TEST(PersistentDataTest, GlobalsWrittenWithGlobalonAreReadByTheNextRun) {
  GameFolder game;
  ASSERT_EQ(Play(game, Game("mov %250,12 : mov $251,\"g\" : mov %1,3", "", "globalon\n")).exitStatus, 0);
  const std::string file = game.Read("gloval.sav");
  // 3896 variables of 5 bytes, plus the one byte of "g".
  ASSERT_EQ(file.size(), 19480u + 1);
  EXPECT_EQ(file.substr(50 * 5, 5), std::string("\x0C\x00\x00\x00\x00", 5));
  EXPECT_EQ(file.substr(51 * 5, 6), std::string("\x00\x00\x00\x00g\x00", 6));

  const HeadlessResult next = Play(game, Game("mov %2,%250"));
  ASSERT_EQ(next.exitStatus, 0);
  EXPECT_EQ(next.Variable("%2"), "12");
  EXPECT_EQ(next.Variable("$251"), "g");
  EXPECT_EQ(next.Variable("%1"), "0");
  // Without globalon the file is read but never written.
  EXPECT_EQ(game.Read("gloval.sav"), file);
}

TEST(PersistentDataTest, AnotherBorderReadsTheSameFileShifted) {
  GameFolder game;
  ASSERT_EQ(Play(game, Game("mov %300,9", "", "globalon\n")).exitStatus, 0);
  const HeadlessResult shifted = Play(game, ";value100\n" + Game(""));
  ASSERT_EQ(shifted.exitStatus, 0);
  EXPECT_EQ(shifted.Variable("%200"), "9");
  EXPECT_EQ(shifted.Variable("%300"), "0");
}

TEST(PersistentDataTest, SavedirHoldsTheFilesOfTheGame) {
  GameFolder game;
  game.Write("saves/keep", "");
  ASSERT_EQ(Play(game, Game("mov %250,4 : savegame 1", "", "savedir \"saves\\\"\nglobalon\nkidokuskip\n")).exitStatus,
            0);
  EXPECT_TRUE(game.Exists("saves/save1.dat"));
  EXPECT_TRUE(game.Exists("saves/gloval.sav"));
  EXPECT_TRUE(game.Exists("saves/kidoku.dat"));
  EXPECT_FALSE(game.Exists("save1.dat"));
  EXPECT_FALSE(game.Exists("gloval.sav"));
}

// A save folder that is a link: to the player's folder elsewhere nothing is
// written (the planted file stays alone), to a folder of the game it works.
TEST(PersistentDataTest, SavedirThroughALinkStaysInsideTheGame) {
  const std::string script = Game("mov %250,4 : savegame 1", "", "savedir \"saves\\\"\nglobalon\nkidokuskip\n");
  GameFolder elsewhere, out, in;
  elsewhere.Write("planted", "p");
  std::filesystem::create_symlink(elsewhere.Path(), out.PathOf("saves"));
  Play(out, script);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(elsewhere.Path()), {}), 1);
  EXPECT_EQ(elsewhere.Read("planted"), "p");
  in.Write("real/keep", "");
  std::filesystem::create_symlink("real", in.PathOf("saves"));
  ASSERT_EQ(Play(in, script).exitStatus, 0);
  EXPECT_TRUE(in.Exists("real/save1.dat"));
  EXPECT_TRUE(in.Exists("real/gloval.sav"));
}

// The read marks are written at exit, after the statics are destroyed, into
// a save folder with a name that is not ASCII: a Shift-JIS one the script
// names, or the bytes an envdata damaged at bytes 52-55 gives. The run still
// ends normally (the release build once ended on a crash there).
TEST(PersistentDataTest, ReadMarksReachANonAsciiSaveFolderAtExit) {
  GameFolder plain;
  ASSERT_EQ(Play(plain, Game("")).exitStatus, 0);
  std::string damaged = plain.Read("envdata");
  ASSERT_EQ(damaged.size(), 60u);
  // The last byte of the music-duck field and the empty save folder's NUL
  // spoiled: the folder's name then runs on into the auto-mode wait (1000).
  damaged.replace(52, 4, "\xFF\xFF\xFF\xFF");
  struct Case {
    const char* name;
    const char* defines;
    std::string envdata;
    std::string folder;  // host name
  } cases[] = {
      {"savedir", "savedir \"セーブ\"\nkidokuskip\n", "", "セーブ"},
      {"damaged envdata", "kidokuskip\n", damaged, "\xFF\xE8\x03"},
  };
  for (const Case& c : cases) {
    GameFolder game;
    if (!c.envdata.empty()) game.Write("envdata", c.envdata);
    game.Write(c.folder + "/keep", "");
    const HeadlessResult run = Play(game, Game("mov %1,1", "", c.defines));
    EXPECT_EQ(run.exitStatus, 0) << c.name << "\n" << run.output;
    EXPECT_TRUE(game.Exists(c.folder + "/kidoku.dat")) << c.name;
  }
}

TEST(PersistentDataTest, AShortFileGivesZerosAndEmptyStringsForTheRest) {
  script.globalBorder = 200;
  variables.numVars[200] = variables.numVars[201] = variables.numVars[4095] = 5;
  variables.strVars[201].Assign("old");
  DecodeGlobalVariables(std::string("\x07\x00\x00\x00" "ab\x00" "\x03\x00", 9));
  EXPECT_EQ(variables.numVars[200], 7);
  EXPECT_STREQ(variables.strVars[200].c_str(), "ab");
  EXPECT_EQ(variables.numVars[201], 0);
  EXPECT_STREQ(variables.strVars[201].c_str(), "");
  EXPECT_EQ(variables.numVars[4095], 0);
  variables.numVars[200] = 0;
  variables.strVars[200].Assign("");
}

// A sparse 3 GiB file once took 6 GB and most of a minute to read at start.
// Each file grown so (its first part the one the previous run wrote) is now
// read as that first part: the run keeps what the file held, at once, in
// 1.5 GB of address space.
TEST(PersistentDataTest, FilesGrownFarBeyondTheirLayoutAreReadAsTheirFirstPart) {
  const std::string script = Game(
      "getvoicevol %4 : mov %2,%250\n"
      "if fchk \"SKY.bmp\" mov %3,1\n"
      "if %250==0 voicevol 40 : bg \"sky.bmp\",1 : mov %250,5\n"
      "getvoicevol %5",
      "", "globalon\nkidokuskip\nfilelog\n");
  for (const char* file : {"gloval.sav", "envdata", "kidoku.dat", "Ombrflog.dat"}) {
    SCOPED_TRACE(file);
    GameFolder game;
    game.Write("sky.bmp", bmp_fixture::Solid(640, 480, bmp_fixture::kBlue));
    const HeadlessResult first = Play(game, script);
    ASSERT_EQ(first.exitStatus, 0) << first.output;
    const std::string marks = game.Read("kidoku.dat");
    std::filesystem::resize_file(game.PathOf(file), std::uintmax_t{3} << 30);
    game.Write("0.txt", test_support::ShiftJisScript(script));
    HeadlessOptions options;
    options.maxMs = 5000;
    options.screenshot = false;
    const HeadlessResult next = test_support::RunBounded(game.Path(), options);
    ASSERT_EQ(next.exitStatus, 0) << next.output;
    EXPECT_EQ(next.Variable("%2"), "5");
    EXPECT_EQ(next.Variable("%3"), "1");
    EXPECT_EQ(next.Variable("%4"), first.Variable("%5"));
    // The marks are written back at their own size, the first run's kept.
    const std::string kept = game.Read("kidoku.dat");
    ASSERT_EQ(kept.size(), marks.size());
    for (size_t i = 0; i < marks.size(); ++i) EXPECT_EQ(kept[i] & marks[i], marks[i]) << "byte " << i;
  }
}

}  // namespace
