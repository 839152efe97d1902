// Script names mapped onto the game folder: separators, letter case,
// Shift-JIS names, parent folders, bad names; text-mode reading and the
// atomic replacement that keeps the old file when a write fails; symbolic
// links followed only while they stay inside, by the kernel or by the walk.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/files.h"
#include "platform/game_files.h"
#include "platform/open_beneath.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/game_folder.h"

namespace {

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous = std::filesystem::current_path();
    std::filesystem::current_path(game.Path());
  }
  void TearDown() override { std::filesystem::current_path(previous); }
  test_support::GameFolder game;
  std::filesystem::path previous;
};

struct MappingCase {
  const char* scriptName;
  const char* expected;  // host path relative to the game folder; null = not found
};

TEST_F(FilesTest, ScriptNamesFindTheirFiles) {
  game.Write("Voice/Hello.WAV", "v");
  game.Write("arc.oma", "a");
  game.Write("\xE7\x94\xBB\xE5\x83\x8F/\xE8\xA1\xA8.bmp", "i");  // 画像/表.bmp in UTF-8
  game.Write("raw\x95\x5C.txt", "r");                           // a name kept as Shift-JIS bytes
  game.Write("sub/inner.txt", "s");
  const MappingCase cases[] = {
      {"voice\\hello.wav", "Voice/Hello.WAV"},
      {"VOICE/HELLO.wav", "Voice/Hello.WAV"},
      {"ARC.OMA", "arc.oma"},
      {"\x89\xE6\x91\x9C\\\x95\x5C.BMP", "\xE7\x94\xBB\xE5\x83\x8F/\xE8\xA1\xA8.bmp"},  // 0x5C inside 表 is no separator
      {"raw\x95\x5C.txt", "raw\x95\x5C.txt"},
      {"sub\\..\\arc.oma", "sub/../arc.oma"},
      {".\\sub\\inner.txt", "./sub/inner.txt"},
      {"sub", nullptr},            // a folder is no file
      {"voice\\missing.wav", nullptr},
      {"", nullptr},
      {"\\arc.oma", nullptr},      // absolute names do not map
      {"C:\\arc.oma", nullptr},
      {"/etc/passwd", nullptr},
  };
  for (const auto& c : cases) {
    auto path = platform::ResolveExistingFile(c.scriptName);
    if (!c.expected) {
      EXPECT_FALSE(path.has_value()) << c.scriptName;
    } else {
      ASSERT_TRUE(path.has_value()) << c.scriptName;
      EXPECT_EQ(std::filesystem::canonical(*path), std::filesystem::canonical(c.expected)) << c.scriptName;
    }
  }
}

// The game is played from play/; the player's other files are beside it.
TEST_F(FilesTest, NamesNeverLeaveTheGameFolder) {
  game.Write("outside.txt", "o");
  game.Write("play/sub/in.txt", "i");
  std::filesystem::current_path(game.PathOf("play"));
  for (const char* name : {"..\\outside.txt", "../outside.txt", "sub\\..\\..\\outside.txt", "sub/../../outside.txt",
                           ".\\..\\outside.txt", "..\\play\\sub\\in.txt", "sub\\..\\..", "sub/.."}) {
    EXPECT_FALSE(platform::ConfineScriptPath(name)) << name;
    EXPECT_FALSE(platform::FileExists(name)) << name;
    EXPECT_FALSE(platform::ResolvePathForWriting(name)) << name;
    EXPECT_EQ(platform::OpenFile(name, "wb"), nullptr) << name;
    EXPECT_FALSE(platform::RemoveFile(name)) << name;
  }
  EXPECT_EQ(game.Read("outside.txt"), "o");
  const struct {
    const char* name;
    std::vector<std::string> components;
  } inside[] = {
      {"sub\\..\\sub\\in.txt", {"sub", "in.txt"}},
      {"./sub/./in.txt", {"sub", "in.txt"}},
      {"a\\b\\..\\..\\sub\\in.txt", {"sub", "in.txt"}},  // lexical: a and b need not exist
      {"\x95\x5C..\\x", {"\x95\x5C..", "x"}},               // a double-byte character before the dots
      {"\xF2/..\\x", {"x"}},  // a lead byte without its trail byte hides no separator
  };
  for (const auto& c : inside) {
    auto parts = platform::ConfineScriptPath(c.name);
    ASSERT_TRUE(parts) << c.name;
    EXPECT_EQ(parts->components, c.components) << c.name;
  }
  EXPECT_EQ(platform::ReadGameFile("a\\b\\..\\..\\SUB\\in.txt", platform::GameFileKind::kScript), "i");
  ASSERT_TRUE(platform::WriteFileAtomic("sub/../new.txt", "n"));
  EXPECT_EQ(game.Read("play/new.txt"), "n");
}

TEST_F(FilesTest, OverlongAndBrokenNamesAreNotFound) {
  std::string longName(platform::kMaxScriptPathLength + 1, 'a');
  EXPECT_FALSE(platform::FileExists(longName));
  EXPECT_FALSE(platform::FileExists(std::string(300, '\\')));
  EXPECT_FALSE(platform::FileExists(std::string("\x81", 1)));  // a lone lead byte
  EXPECT_FALSE(platform::FileExists(std::string("a\0b", 3)));
}

TEST_F(FilesTest, NewFilesTakeUtf8NamesAndReuseExistingSpellings) {
  ASSERT_TRUE(platform::WriteFileAtomic("\x95\x5C.dat", "x"));  // 表.dat
  EXPECT_TRUE(game.Exists("\xE8\xA1\xA8.dat"));
  game.Write("Save1.DAT", "old");
  ASSERT_TRUE(platform::WriteFileAtomic("save1.dat", "new"));
  EXPECT_EQ(game.Read("Save1.DAT"), "new");
  EXPECT_FALSE(game.Exists("save1.dat"));
}

TEST_F(FilesTest, TextModeFoldsCrLfAndStopsAtControlZ) {
  game.Write("0.txt", "a\r\nb\rc\r\n\x1A" "after");
  EXPECT_EQ(platform::ReadGameTextFile("0.TXT", platform::GameFileKind::kScript), "a\nb\rc\n");
  EXPECT_EQ(platform::ReadGameFile("0.txt", platform::GameFileKind::kScript)->size(), 14u);
}

// A game's data file is read whole up to its kind's bound and not at all past
// it, whatever it holds on disk: a sparse file claiming 3 GiB is refused from
// its length alone.
TEST_F(FilesTest, GameFilesLongerThanTheirKindAllowsAreNotRead) {
  const auto kind = platform::GameFileKind::kSettings;
  const size_t largest = platform::LargestGameFile(kind);
  const struct {
    uintmax_t length;
    bool read;
  } cases[] = {{largest, true}, {largest + 1, false}, {uintmax_t{3} << 30, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    game.Write("big.ini", "[a]\r\nb=c\r\n");
    std::filesystem::resize_file(game.PathOf("big.ini"), c.length);
    const auto bytes = platform::ReadGameFile("big.ini", kind);
    ASSERT_EQ(bytes.has_value(), c.read);
    if (c.read) {
      EXPECT_EQ(bytes->size(), c.length);
    }
    EXPECT_EQ(platform::ReadGameTextFile("big.ini", kind).has_value(), c.read);
    EXPECT_EQ(platform::ReadGameFileCopy(game.PathOf("big.ini"), kind).has_value(), c.read);
  }
  // The persisted files' form still reads a long file's first part.
  EXPECT_EQ(platform::ReadFileBinary("big.ini", 3), "[a]");
}

TEST_F(FilesTest, FailedReplaceKeepsTheOldFile) {
  game.Write("envdata", "old contents");
  bool written;
  {
    test_support::ScopedFileSizeLimit limit(64);
    written = platform::WriteFileAtomic("envdata", std::string(4096, 'n'));
  }
  EXPECT_FALSE(written);
  EXPECT_EQ(game.Read("envdata"), "old contents");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(game.Path()), {}), 1);  // no temporary left
}

TEST_F(FilesTest, OpenFileReadsExistingAndCreatesNew) {
  game.Write("Data/Table.csv", "a,1");
  FILE* in = platform::OpenFile("data\\table.CSV", "r");
  ASSERT_NE(in, nullptr);
  char buffer[8] = {};
  EXPECT_EQ(std::fread(buffer, 1, 7, in), 3u);
  std::fclose(in);
  EXPECT_EQ(platform::OpenFile("data\\none.csv", "r"), nullptr);
  FILE* out = platform::OpenFile("data\\new.csv", "wb");
  ASSERT_NE(out, nullptr);
  std::fclose(out);
  EXPECT_TRUE(game.Exists("Data/new.csv"));
  EXPECT_EQ(platform::OpenFile("nofolder\\new.csv", "wb"), nullptr);
}

// The game is played from play/, beside a folder of the player's holding a
// planted file; the game ships links to it and links within itself. Run once
// with the kernel resolving and once with the engine's own walk.
class LinkedNames : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    platform::ForceBeneathWalk(GetParam());
    player.Write("outside/planted.txt", "planted");
    player.Write("play/sub/real.txt", "real");
    player.Write("play/sub/gone.txt", "g");
    namespace fs = std::filesystem;
    fs::create_symlink("../outside/planted.txt", player.PathOf("play/secret.txt"));
    fs::create_symlink(player.PathOf("outside/planted.txt"), player.PathOf("play/absolute.txt"));
    fs::create_symlink("../outside", player.PathOf("play/elsewhere"));
    fs::create_symlink("sub/../../outside/new.txt", player.PathOf("play/dangling.txt"));
    fs::create_symlink("sub", player.PathOf("play/inner"));
    fs::create_symlink("inner/real.txt", player.PathOf("play/alias.txt"));
    fs::create_symlink("loop", player.PathOf("play/loop"));
    previous = fs::current_path();
    fs::current_path(player.PathOf("play"));
  }
  void TearDown() override {
    std::filesystem::current_path(previous);
    platform::ForceBeneathWalk(false);
  }
  test_support::GameFolder player;
  std::filesystem::path previous;
};

TEST_P(LinkedNames, LinksAreFollowedOnlyWhileTheyStayInside) {
  for (const char* name : {"secret.txt", "absolute.txt", "elsewhere\\planted.txt", "ELSEWHERE\\new.txt",
                           "dangling.txt", "loop"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(platform::FileExists(name));
    EXPECT_FALSE(platform::ReadGameFile(name, platform::GameFileKind::kScript));
    EXPECT_FALSE(platform::FileModifiedTime(name));
    EXPECT_EQ(platform::OpenFile(name, "rb"), nullptr);
    EXPECT_FALSE(platform::ResolvePathForWriting(name));
    EXPECT_EQ(platform::OpenFile(name, "wb"), nullptr);
    EXPECT_EQ(platform::OpenFile(name, "ab"), nullptr);
    EXPECT_FALSE(platform::WriteFileAtomic(name, "overwritten"));
    EXPECT_FALSE(platform::RemoveFile(name));
  }
  EXPECT_FALSE(platform::ResolveExistingDirectory("elsewhere"));
  EXPECT_EQ(player.Read("outside/planted.txt"), "planted");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(player.PathOf("outside")), {}), 1);

  EXPECT_EQ(platform::ReadGameFile("INNER\\real.txt", platform::GameFileKind::kScript), "real");
  EXPECT_EQ(platform::ReadGameFile("alias.txt", platform::GameFileKind::kScript), "real");
  EXPECT_TRUE(platform::ResolveExistingDirectory("inner"));
  EXPECT_TRUE(platform::FileModifiedTime("alias.txt"));
  FILE* append = platform::OpenFile("alias.txt", "ab");
  ASSERT_NE(append, nullptr);
  std::fputs("+", append);
  std::fclose(append);
  EXPECT_EQ(player.Read("play/sub/real.txt"), "real+");
  EXPECT_TRUE(platform::WriteFileAtomic("inner\\made.txt", "m"));
  EXPECT_EQ(player.Read("play/sub/made.txt"), "m");
  EXPECT_TRUE(platform::RemoveFile("inner\\gone.txt"));
  EXPECT_FALSE(player.Exists("play/sub/gone.txt"));
}

INSTANTIATE_TEST_SUITE_P(Resolvers, LinkedNames, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Walk" : "Kernel"; });

}  // namespace
