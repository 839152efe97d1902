// ExtractToTempFile round trips from the engine's archives (stored, LZSS),
// the refused kinds and names, copies that never collide, the built-in plain
// reader and an extractor plug-in, and the `arc` row limit.
#include "archive/extraction.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "archive/archive_index.h"
#include "archive/archive_settings.h"
#include "archive/temp_copy.h"
#include "core/dll_cache.h"
#include "core/main_window.h"
#include "tests/archive/archive_writer.h"
#include "tests/archive/lzss_encoder.h"
#include "tests/interpreter/interpreter_host.h"
#include "tests/plugins/test_plugins.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/fixture_game.h"
#include "tests/support/game_folder.h"
#include "tests/support/headless_run.h"

namespace {

using interpreter_test::InterpreterHost;
using interpreter_test::Sjis;

// The archive settings, index, arc rows and temporary folder are all globals, so each test starts
// and ends with them cleared, and every copy goes into a tmp folder under the working directory.
class Extraction : public ::testing::Test {
 protected:
  void SetUp() override {
    Reset();
    // The trailing slash matters because copies are named by appending to this path, as the
    // expected values such as temp_ + "SE.WAV" show.
    temp_ = (std::filesystem::current_path() / "tmp").string() + "/";
    std::filesystem::create_directory(temp_);
    std::snprintf(tempDirPath, sizeof tempDirPath, "%s", temp_.c_str());
  }
  void TearDown() override {
    Reset();
    // Clearing it keeps later tests from writing copies into this test's folder.
    tempDirPath[0] = '\0';
    processExitStatus = 0;  // reported errors set the failure exit status
  }
  static void Reset() {
    ClearArchiveIndex();
    ClearExtractorRows();
    archivesOn = 0;
    archiveHeaderSkip[0] = archiveHeaderSkip[1] = 0;
    archiveDir.clear();
    archiveDir2.clear();
  }
  static std::string Contents(const std::string& hostPath) { return test_support::ReadHostFile(hostPath); }

  InterpreterHost host_;
  std::string temp_;
};

TEST_F(Extraction, StoredAndLzssMembersRoundTrip) {
  std::string text = "line one\r\nline one\r\nline two\r\n";
  // The member's stored bytes are the encoder's output, and its original size is the unpacked
  // text's length.
  std::vector<uint8_t> packed = EncodeLzss(std::vector<uint8_t>(text.begin(), text.end()));
  // om2's one-byte lead matches the lead of 1 that the archive is built with.
  archiveHeaderSkip[0] = 1;
  WriteBytes("arc.oma", BuildArchive({{"sound\\se.wav", 0, "RIFFdata"},
                                       {"text\\notes.txt", 2, std::string(packed.begin(), packed.end()),
                                        static_cast<int64_t>(text.size())}},
                                      1));
  archivesOn = 1;
  // The request differs from the stored name in both case and separator, and the copy takes its
  // file name from the request, keeping the capitals of SE.WAV.
  std::string path = "Sound/SE.WAV";
  ASSERT_EQ(ExtractToTempFile(path), 1);
  EXPECT_EQ(path, temp_ + "SE.WAV");
  EXPECT_EQ(Contents(path), "RIFFdata");
  path = "text\\notes.txt";
  ASSERT_EQ(ExtractToTempFile(path), 1);
  EXPECT_EQ(Contents(path), text);
}

TEST_F(Extraction, CopiesNeverCollideNorOverwrite) {
  WriteBytes("arc.oma", BuildArchive({{"a\\voice.ogg", 0, "first"}, {"b\\voice.ogg", 0, "second"}}));
  archivesOn = 1;
  std::string first = "a\\voice.ogg", second = "b\\voice.ogg";
  // A dangling link already sits at voice~3.ogg in the temporary folder.
  std::filesystem::create_symlink("/nonexistent-target", temp_ + "voice~3.ogg");
  std::string third = "a\\voice.ogg";
  ASSERT_EQ(ExtractToTempFile(first), 1);
  ASSERT_EQ(ExtractToTempFile(second), 1);
  ASSERT_EQ(ExtractToTempFile(third), 1);
  EXPECT_EQ(first, temp_ + "voice.ogg");
  EXPECT_EQ(second, temp_ + "voice~2.ogg");
  // The second copy of a name gets ~2, and because ~3 is taken by the link, the third copy moves
  // on to ~4.
  EXPECT_EQ(third, temp_ + "voice~4.ogg") << "a link planted under a name is never followed";
  EXPECT_EQ(Contents(first), "first");
  EXPECT_EQ(Contents(second), "second");
  RemoveTempCopy(first);
  EXPECT_FALSE(std::filesystem::exists(first));
}

TEST_F(Extraction, OnlyBytesThatExistAreCopiedAndUnknownKindsGiveAnEmptyFile) {
  // short.bin claims 1000 original bytes but stores only 3, and odd.bin's data zzz follow it;
  // odd.bin's kind of 7 is none of 0, 1 or 2.
  std::string archive = BuildArchive({{"short.bin", 0, "abc", 1000}, {"odd.bin", 7, "zzz"}});
  WriteBytes("arc.oma", archive);
  archivesOn = 1;
  std::string path = "short.bin";
  ASSERT_EQ(ExtractToTempFile(path), 1);
  // The copy reads on into the next member up to the end of the file, giving 3 + 3 = 6 bytes
  // rather than 1000.
  EXPECT_EQ(Contents(path), "abczzz") << "the copy stops at the end of the archive";
  path = "odd.bin";
  ASSERT_EQ(ExtractToTempFile(path), 1);
  // An unknown kind still returns 1, with an empty copy.
  EXPECT_EQ(std::filesystem::file_size(path), 0u);
}

TEST_F(Extraction, MembersWhoseStoredBytesTheArchiveLacksAreNotCopied) {
  // The data area is abc three times, so dropping the last four bytes takes one byte from cut.txt
  // and all three from cut.lz.
  std::string archive = BuildArchive({{"whole.txt", 0, "abc"}, {"cut.txt", 0, "abc"}, {"cut.lz", 2, "abc", 3}});
  WriteBytes("arc.oma", archive.substr(0, archive.size() - 4));  // cut.txt loses a byte, cut.lz all
  archivesOn = 1;
  std::string path = "whole.txt";
  ASSERT_EQ(ExtractToTempFile(path), 1);
  // whole.txt's copy is removed so that the emptiness check below concerns only the failed copies.
  RemoveTempCopy(path);
  for (const char* name : {"cut.txt", "cut.lz"}) {
    path = name;
    // A member whose stored bytes run past the end of the file gives 0 and leaves the request as
    // it was.
    EXPECT_EQ(ExtractToTempFile(path), 0) << name;
    EXPECT_EQ(path, name);
  }
  EXPECT_TRUE(std::filesystem::is_empty(temp_));
}

// A temporary folder that fills up (here a file-size limit) once gave cut
// copies as successes.
TEST_F(Extraction, CopiesThatCannotBeWrittenWholeAreRemoved) {
  const std::string big(100000, 'x');
  std::vector<uint8_t> bigBytes(big.begin(), big.end());
  // Each member unpacks to 100,000 bytes, well over the 20,480-byte limit set below, so the
  // stored, LZSS and plain readers each fail partway.
  const std::vector<uint8_t> packed = EncodeLzss(bigBytes);
  WriteBytes("arc.oma", BuildArchive({{"stored.txt", 0, big},
                                       {"packed.txt", 2, std::string(packed.begin(), packed.end()),
                                        static_cast<int64_t>(big.size())}}));
  WriteBytes("p.pak", BuildPlainArchive({{"plain.txt", big}}));
  archivesOn = 1;
  std::string stored = "stored.txt", packedPath = "packed.txt", written;
  int storedResult, packedResult, plainResult;
  {
    test_support::ScopedFileSizeLimit limit(20480);
    storedResult = ExtractToTempFile(stored);
    packedResult = ExtractToTempFile(packedPath);
    plainResult = ExtractFromPlainArchive("p.pak", "plain.txt", temp_, &written);
  }
  EXPECT_EQ(storedResult, 0);
  EXPECT_EQ(stored, "stored.txt");
  EXPECT_EQ(packedResult, 0);
  EXPECT_EQ(plainResult, 0);
  EXPECT_TRUE(std::filesystem::is_empty(temp_)) << "no cut copy is left";
}

TEST_F(Extraction, SpbMembersAndMissingArchivesAreErrors) {
  // Kind 1 is SPB, which extraction reports as an error instead of copying.
  WriteBytes("arc.oma", BuildArchive({{"bg\\title.bmp", 1, "spb"}}));
  archivesOn = 1;
  std::string path = "bg/title.bmp";
  EXPECT_FALSE(host_.Try([&] { ExtractToTempFile(path); }));
  // The message begins with the request exactly as given, slash included.
  EXPECT_EQ(host_.ErrorMessage(), "bg/title.bmp" + Sjis("が開けませんでした。"));
  EXPECT_EQ(host_.ErrorCaption(), Sjis("エラー"));
  EXPECT_TRUE(std::filesystem::is_empty(temp_)) << "no copy is left behind";
}

TEST_F(Extraction, NamesThatWouldNameTheFolderAreNotExtracted) {
  // "dir\\" has nothing after its last backslash, and "dir\\.." ends in a parent reference.
  WriteBytes("arc.oma", BuildArchive({{"dir\\", 0, "x"}, {"dir\\..", 0, "y"}}));
  archivesOn = 1;
  // The second request uses a slash and still has to be refused.
  for (const char* name : {"dir\\", "dir/.."}) {
    std::string path = name;
    EXPECT_EQ(ExtractToTempFile(path), 0) << name;
    EXPECT_EQ(path, name);
  }
}

TEST_F(Extraction, ArchivesOffLeavesThePathUnchanged) {
  WriteBytes("arc.oma", BuildArchive({{"a.txt", 0, "a"}}));
  std::string path = "a.txt";
  // With archivesOn at 0 and no arc rows, there is nowhere to look.
  EXPECT_EQ(ExtractToTempFile(path), 0);
  EXPECT_EQ(path, "a.txt");
}

TEST_F(Extraction, PlainArchiveRowsUseTheBuiltInReader) {
  std::filesystem::create_directories("Data");
  WriteBytes("Data/Voice.pak", BuildPlainArchive({{"voice\\a01.ogg", "OggS1"}, {"b.txt", "bee"}}));
  // A row joins the archive path and the extractor's name with '|'. It is stored in lower case,
  // and the archive is then found as Data/Voice.pak on disk.
  AddExtractorRow("data\\VOICE.PAK|plugins\\PakFetch.DLL");
  EXPECT_EQ(extractorPlugins[0], "data\\voice.pak|plugins\\pakfetch.dll");
  std::string path = "Voice/A01.OGG";
  ASSERT_EQ(ExtractToTempFile(path), 1);
  EXPECT_EQ(path, temp_ + "a01.ogg") << "this reader's copy is named in lower case";
  EXPECT_EQ(Contents(path), "OggS1");
  // Walks the DLL cache up to its first empty slot.
  for (int i = 0; i < kDllCacheSlots && dllCache.names[i]; ++i)
    EXPECT_EQ(dllCache.names[i]->find("pakfetch"), std::string::npos) << "the DLL is never loaded";
  path = "missing.txt";
  EXPECT_EQ(ExtractToTempFile(path), 0);
}

TEST_F(Extraction, PlainReaderResults) {
  std::string archive = BuildPlainArchive({{"x.txt", "1234"}, {"y.txt", "5"}});
  WriteBytes("p.pak", archive);
  // The cut file ends two bytes into y.txt's directory entry.
  WriteBytes("cut.pak", archive.substr(0, archive.find("y.txt") + 2));
  std::string written;
  // 1 means success, with the written path in written, and the name is matched regardless of case.
  EXPECT_EQ(ExtractFromPlainArchive("p.pak", "Y.TXT", temp_, &written), 1);
  EXPECT_EQ(Contents(written), "5");
  EXPECT_EQ(ExtractFromPlainArchive("p.pak", "w.txt", temp_, &written), 0);
  EXPECT_EQ(ExtractFromPlainArchive("absent.pak", "x.txt", temp_, &written), 0);
  // A cut directory gives -1, unlike the 0 for a missing member, a missing archive or a missing
  // output folder.
  EXPECT_EQ(ExtractFromPlainArchive("cut.pak", "y.txt", temp_, &written), -1);
  EXPECT_EQ(ExtractFromPlainArchive("p.pak", "x.txt", temp_ + "no-such-folder/", &written), 0);
}

TEST_F(Extraction, ExtractorPluginRows) {
  ASSERT_TRUE(InstallTestPlugin("extractor_plugin", "Spi/extract.so")) << "build the test plug-ins in tests/plugins";
  // The file the test plug-in reads, with one name and its data per line, separated by a tab.
  WriteBytes("Pack.txt", "img\\b.png\tPNGDATA\nimg\\c.png\tCCC\n");
  // Rows are tried in order: the one without '|' is skipped, and the one naming a missing DLL does
  // not end the search.
  AddExtractorRow("nothing here");  // no '|': skipped
  AddExtractorRow("pack.txt|spi\\missing.dll");
  AddExtractorRow("pack.txt|spi\\extract.dll");
  std::string path = "img/c.png";
  ASSERT_EQ(ExtractToTempFile(path), 1);
  EXPECT_EQ(path, temp_ + "c.png");
  EXPECT_EQ(Contents(path), "CCC");
  path = "img/absent.png";
  EXPECT_EQ(ExtractToTempFile(path), 0);
  // A miss in every row leaves the path as requested.
  EXPECT_EQ(path, "img/absent.png");
  // Only the adopted copies remain in the temporary folder.
  int entries = 0;
  // Any entry that is not a regular file adds 100, so a total of 1 means exactly one file and
  // nothing else.
  for (const auto& entry : std::filesystem::directory_iterator(temp_)) entries += entry.is_regular_file() ? 1 : 100;
  EXPECT_EQ(entries, 1);
}

TEST_F(Extraction, EngineArchivesWinOverArcRows) {
  WriteBytes("arc.oma", BuildArchive({{"b.txt", 0, "engine"}}));
  WriteBytes("p.pak", BuildPlainArchive({{"b.txt", "row"}}));
  // A .pak row is read by the built-in reader, as in PlainArchiveRowsUseTheBuiltInReader.
  AddExtractorRow("p.pak|pakfetch.dll");
  archivesOn = 1;
  std::string path = "b.txt";
  ASSERT_EQ(ExtractToTempFile(path), 1);
  EXPECT_EQ(Contents(path), "engine");
  // With archives off, the same request falls through to the arc row.
  archivesOn = 0;
  path = "b.txt";
  ASSERT_EQ(ExtractToTempFile(path), 1);
  EXPECT_EQ(Contents(path), "row");
}

TEST_F(Extraction, TheFiftyFirstArcRowIsAnError) {
  // Fills every allowed row; one more must be reported as an error and leave the count at the
  // limit.
  for (int i = 0; i < kMaxExtractorRows; ++i) AddExtractorRow("a|b.dll");
  EXPECT_FALSE(host_.Try([] { AddExtractorRow("a|b.dll"); }));
  EXPECT_EQ(host_.ErrorMessage(), Sjis("SPI設定が多すぎます。"));
  EXPECT_EQ(extractorCount, kMaxExtractorRows);
}

// A full temporary folder: readfile of a 200,000-byte member finds nothing
// instead of its first 20,480 bytes.
TEST(ExtractionInAGame, AFullTemporaryFolderIsAFailedRead) {
  test_support::GameFolder player;
  // The fixture game's own script does the reading; the test supplies only the archive and the
  // limits of the run.
  const std::string game = test_support::CopyFixtureGame("archive/hostile_games/full_temp_folder", player, "game");
  WriteBytes(game + "/arc.oma", BuildArchive({{"big.dat", 0, std::string(200000, 'b')}}));
  std::filesystem::create_directory(player.PathOf("temp"));
  test_support::HeadlessOptions options;
  options.screenshot = false;
  options.tempDir = player.PathOf("temp");
  // Files are capped at 20,480 bytes during the run, so the 200,000-byte member can only be copied
  // in part.
  options.fileSizeLimit = 20480;
  const test_support::HeadlessResult run = test_support::RunHeadless(game, options);
  EXPECT_EQ(run.exitStatus, 0) << run.output;
  // $1 keeping its value is the failed read.
  EXPECT_EQ(run.Variable("$1"), "untouched");
  EXPECT_EQ(run.Variable("%1"), "1") << "the member is there";
  for (const auto& entry : std::filesystem::recursive_directory_iterator(player.PathOf("temp")))
    EXPECT_FALSE(entry.is_regular_file()) << entry.path();
}

// Archives beside the game folder are not the game's to read.
TEST(ExtractionInAGame, ArchivesClimbingOutOfTheGameFolderAreNotRead) {
  test_support::GameFolder player;
  const std::string game = test_support::CopyFixtureGame("archive/hostile_games/climbing_archives", player, "game");
  // Both archives sit in the player's folder, one level above the game.
  player.Write("arc.oma", BuildArchive({{"in_oma.dat", 0, "secret"}}));
  player.Write("outside.pak", BuildPlainArchive({{"in_pak.dat", "secret"}}));
  test_support::HeadlessOptions options;
  options.screenshot = false;
  const test_support::HeadlessResult run = test_support::RunHeadless(game, options);
  EXPECT_EQ(run.exitStatus, 0) << run.output;
  // Neither archive gives up its data, so both strings stay empty.
  EXPECT_EQ(run.Variable("$1"), "");
  EXPECT_EQ(run.Variable("$2"), "");
}

TEST(ClimbingArchives, ALinkedArchiveIsReadOnlyFromInside) {
  test_support::GameFolder player;
  const std::string game = test_support::CopyFixtureGame("archive/hostile_games/linked_archives", player, "game");
  player.Write("arc.oma", BuildArchive({{"in_oma.dat", 0, "secret"}}));
  player.Write("game/packs/inside.oma", BuildArchive({{"in_linked.dat", 0, "inside"}}));
  // Link targets are taken relative to the link's folder, so arc.oma points to
  // game/packs/inside.oma inside the game, and arc1.oma points to the player's arc.oma outside it.
  std::filesystem::create_symlink("packs/inside.oma", game + "/arc.oma");
  std::filesystem::create_symlink("../arc.oma", game + "/arc1.oma");
  test_support::HeadlessOptions options;
  options.screenshot = false;
  const test_support::HeadlessResult run = test_support::RunHeadless(game, options);
  EXPECT_EQ(run.exitStatus, 0) << run.output;
  EXPECT_EQ(run.Variable("$1"), "");
  // Only the link that stays inside the game is read.
  EXPECT_EQ(run.Variable("$2"), "inside");
}

}  // namespace
