// FindArchiveEntry over fixture archives: lead lengths, folded requests,
// archive order and folders, cut-short directories, and the index agreeing
// with the sequential scan.
#include "archive/archive_lookup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/plugin_exec.h"
#include "archive/archive_index.h"
#include "archive/archive_settings.h"
#include "core/plugin_results.h"
#include "tests/archive/archive_writer.h"
#include "tests/plugins/test_plugins.h"
#include "tests/support/game_folder.h"

using test_support::ScopedGameFolder;

namespace {

// The archive settings and the index are globals shared by every test, so each test starts and
// ends with them cleared.
class ArchiveLookup : public ::testing::Test {
 protected:
  void SetUp() override { ResetArchiveSettings(); }
  void TearDown() override { ResetArchiveSettings(); }
  static void ResetArchiveSettings() {
    ClearArchiveIndex();
    archivesOn = 0;
    archiveHeaderSkip[0] = archiveHeaderSkip[1] = 0;
    archiveDir.clear();
    archiveDir2.clear();
  }
  // FindArchiveEntry always writes a location, so a local takes it when a caller wants only the
  // returned offset, which is -1 on a miss.
  static int32_t Find(const char* name, ArchiveEntryLocation* at = nullptr) {
    ArchiveEntryLocation ignored;
    return FindArchiveEntry(name, at ? at : &ignored);
  }
  ScopedGameFolder folder_;
};

// One stored member, a.txt, whose data xyz are the last three of the 28 bytes, so its data start
// 25 bytes after any lead.
const std::string kTwentyEightBytes("\x00\x01\x00\x00\x00\x19" "a.txt\0" "\x00" "\x00\x00\x00\x00"
                                    "\x00\x00\x00\x03" "\x00\x00\x00\x03" "xyz",
                                    28);

TEST_F(ArchiveLookup, TwentyEightByteArchiveWithEachLeadLength) {
  struct Case {
    int om2, om3, lead;
  };
  // om2 alone gives a lead of 1, om3 alone gives 2, and both give 3; the archive is written with
  // that many filler bytes in front.
  for (Case c : {Case{0, 0, 0}, Case{1, 0, 1}, Case{0, 1, 2}, Case{1, 1, 3}}) {
    archiveHeaderSkip[0] = c.om2, archiveHeaderSkip[1] = c.om3;
    ASSERT_EQ(ArchiveLeadLength(), c.lead);
    WriteBytes("arc.oma", std::string(static_cast<size_t>(c.lead), '\x7F') + kTwentyEightBytes);
    ArchiveEntryLocation at;
    // The offset is 25 for every lead because it is counted from the end of the lead, which is why
    // the seek below adds ArchiveLeadLength() to reach x.
    ASSERT_EQ(Find("A.TXT", &at), 25) << "lead " << c.lead;
    EXPECT_EQ(at.kind, 0);
    EXPECT_EQ(at.storedSize, 3);
    EXPECT_EQ(at.originalSize, 3);
    EXPECT_EQ(at.archivePath, "arc.oma");
    std::ifstream in("arc.oma", std::ios::binary);
    in.seekg(at.memberOffset + ArchiveLeadLength());
    EXPECT_EQ(in.get(), 'x');
  }
}

TEST_F(ArchiveLookup, RequestsAreFoldedButStoredNamesAreNot) {
  // The third name is a double-byte character whose trail byte is 0x61, the code of a.
  WriteBytes("arc.oma", BuildArchive({{"dir\\sub\\a.txt", 0, "1"}, {"Upper.txt", 0, "2"}, {"\x83\x61.txt", 2, "3"}}));
  // The request's slash and capitals are folded to match the stored backslashes and lower case.
  EXPECT_GT(Find("Dir/SUB\\A.Txt"), 0);
  EXPECT_EQ(Find("Upper.txt"), -1) << "the scan folds only the request";
  // The trail byte 0x41 of a double-byte character is folded too.
  EXPECT_GT(Find("\x83\x41.TXT"), 0);
  // Once the index is built it folds the stored names as well, so Upper.txt is found whatever its
  // case.
  BuildArchiveIndex();
  EXPECT_GT(Find("UPPER.TXT"), 0) << "the index folds both sides";
  EXPECT_GT(Find("dir/sub/a.txt"), 0);
}

TEST_F(ArchiveLookup, ArchiveOrderFirstMatchAndGaps) {
  // arc.oma holds same.txt twice, with 5 and then 6 data bytes, and arc1.oma holds a third copy;
  // arc2.oma is never written, so a gap comes before arc3.oma.
  WriteBytes("arc.oma", BuildArchive({{"same.txt", 0, "first"}, {"same.txt", 0, "second"}}));
  WriteBytes("arc1.oma", BuildArchive({{"same.txt", 0, "later"}, {"one.txt", 0, "1"}}));
  WriteBytes("arc3.oma", BuildArchive({{"three.txt", 0, "3"}}));  // after the missing arc2.oma
  for (bool indexed : {false, true}) {
    if (indexed) BuildArchiveIndex();
    ArchiveEntryLocation at;
    ASSERT_GE(Find("same.txt", &at), 0);
    EXPECT_EQ(at.archivePath, "arc.oma");
    // A stored size of 5 tells the first copy from the second (6 bytes), and the archive path
    // tells it from the 5-byte copy in arc1.oma.
    EXPECT_EQ(at.storedSize, 5) << "the earlier directory entry wins";
    ASSERT_GE(Find("one.txt", &at), 0);
    EXPECT_EQ(at.archivePath, "arc1.oma");
    EXPECT_EQ(Find("three.txt"), -1) << "the sequence ends at the first missing archive";
  }
}

TEST_F(ArchiveLookup, CutShortDirectoryEndsTheWholeLookup) {
  std::string full = BuildArchive({{"kept.txt", 0, "k"}, {"lost.txt", 0, "l"}});
  // The file ends four bytes into lost.txt's name, so the second directory entry is cut short.
  WriteBytes("arc.oma", full.substr(0, full.find("lost.txt") + 4));
  WriteBytes("arc1.oma", BuildArchive({{"other.txt", 0, "o"}}));
  EXPECT_GE(Find("kept.txt"), 0);
  EXPECT_EQ(Find("other.txt"), -1);
  BuildArchiveIndex();
  EXPECT_GE(Find("kept.txt"), 0) << "entries read before the cut stay indexed";
  EXPECT_EQ(Find("other.txt"), -1) << "the build stopped at the cut";
}

TEST_F(ArchiveLookup, HeaderCutShortAndEmptyArchive) {
  WriteBytes("arc.oma", std::string("\x00", 1));
  EXPECT_EQ(Find("a.txt"), -1);
  // An archive with no members does not end the sequence, so arc1.oma behind it is still searched.
  WriteBytes("arc.oma", BuildArchive({}));
  WriteBytes("arc1.oma", BuildArchive({{"a.txt", 0, "a"}}));
  EXPECT_GE(Find("a.txt"), 0);
}

TEST_F(ArchiveLookup, ArchiveFolderThenSecondFolder) {
  std::filesystem::create_directories("data");
  std::filesystem::create_directories("Extra");
  WriteBytes("data/arc.oma", BuildArchive({{"main.txt", 0, "m"}}));
  WriteBytes("Extra/ARC.OMA", BuildArchive({{"added.txt", 1, "a"}, {"main.txt", 0, "shadowed"}}));
  WriteBytes("arc.oma", BuildArchive({{"cwd.txt", 0, "c"}}));
  // The settings name the folders in lower case, while on disk they are data and Extra; the
  // reported path joins the setting's folder and the archive name with a backslash.
  archiveDir = StripTrailingBackslash("data\\");
  archiveDir2 = StripTrailingBackslash("extra\\");
  for (bool indexed : {false, true}) {
    if (indexed) BuildArchiveIndex();
    ArchiveEntryLocation at;
    // The copy of main.txt in data shadows the one in Extra, which is searched only after the
    // archive folder.
    ASSERT_GE(Find("main.txt", &at), 0);
    EXPECT_EQ(at.archivePath, "data\\arc.oma");
    ASSERT_GE(Find("added.txt", &at), 0) << "indexed " << indexed;
    EXPECT_EQ(at.archivePath, "extra\\arc.oma");
    EXPECT_EQ(at.kind, 1);
    EXPECT_EQ(Find("cwd.txt"), -1) << "with an archive folder the current directory is not searched";
  }
}

TEST_F(ArchiveLookup, SecondFolderIsArchiveTenOnlyAfterTenArchivesHere) {
  std::filesystem::create_directories("extra");
  WriteBytes("extra/arc.oma", BuildArchive({{"added.txt", 0, "a"}}));
  archiveDir2 = "extra";
  // archiveDir is empty, so the ten empty archives numbered 0 to 9 are written in the current
  // directory.
  for (int n = 0; n <= 9; ++n) WriteBytes(ArchivePath("", static_cast<unsigned>(n)), BuildArchive({}));
  BuildArchiveIndex();
  ASSERT_NE(LookupArchiveIndex("added.txt"), nullptr);
  EXPECT_EQ(LookupArchiveIndex("added.txt")->archiveNumber, 10u);

  ClearArchiveIndex();
  // With arc5.oma gone the sequence ends at 5, so the index never reaches the second folder.
  std::filesystem::remove("arc5.oma");
  BuildArchiveIndex();
  EXPECT_EQ(LookupArchiveIndex("added.txt"), nullptr);
  ArchiveEntryLocation at;
  EXPECT_GE(Find("added.txt", &at), 0) << "found by the scan of the second folder after an index miss";
  EXPECT_EQ(at.archivePath, "extra\\arc.oma");
}

TEST_F(ArchiveLookup, ArchivesNumberedTenAndUpInTheArchiveFolderAreReadFromThemselves) {
  std::filesystem::create_directories("data");
  for (int n = 0; n <= 11; ++n)
    WriteBytes("data/" + ArchivePath("", static_cast<unsigned>(n)),
               BuildArchive({{"m" + std::to_string(n) + ".txt", 0, "x"}}));
  archiveDir = "data";
  BuildArchiveIndex();
  ArchiveEntryLocation at;
  // m11.txt must come from data's own arc11.oma, not from a second folder, since none is set here.
  ASSERT_GE(Find("m11.txt", &at), 0);
  EXPECT_EQ(at.archivePath, "data\\arc11.oma");
}

TEST_F(ArchiveLookup, BucketHashAndDoubleByteNames) {
  // Lowering the letters of A.TXT gives a.txt, so both lines expect the same bucket, 78.
  EXPECT_EQ(ArchiveBucketOf("a.txt"), 1102 % 256);
  EXPECT_EQ(ArchiveBucketOf(LowerAsciiLetters("A.TXT")), 78);
  // Bytes from 0x80 count negative: 0x82 0xA0 sums to 0 + (-96) -> bucket 160.
  EXPECT_EQ(ArchiveBucketOf("\x82\xA0"), 160);
  // The stored name has double-byte characters with a backslash between them; the request uses a
  // slash and a capital extension and must still be found through the index.
  WriteBytes("arc.oma", BuildArchive({{"\x89\xe6\x91\x9c\\\x94\x77\x8c\x69.bmp", 1, "img"}}));
  BuildArchiveIndex();
  EXPECT_GE(Find("\x89\xe6\x91\x9c/\x94\x77\x8c\x69.BMP"), 0);
}

TEST_F(ArchiveLookup, IndexAgreesWithTheSequentialScan) {
  std::vector<std::string> names;
  for (int archive = 0; archive < 3; ++archive) {
    std::vector<ArchiveMember> members;
    for (int i = 0; i < 200; ++i) {
      // When i is a multiple of 3 the name sits under a folder. Kinds cycle from 0 to 2, data
      // lengths from 0 to 6, and the original size is i, so every compared field varies from
      // member to member.
      std::string name = "f" + std::to_string((i * 37 + archive * 11) % 300) + (i % 3 ? ".png" : "\\x.ogg");
      members.push_back({name, static_cast<uint8_t>(i % 3), std::string(static_cast<size_t>(i % 7), 'd'), i});
      names.push_back(name);
    }
    WriteBytes(ArchivePath("", static_cast<unsigned>(archive)), BuildArchive(members));
  }
  names.push_back("absent.txt");
  // These answers are recorded before the index exists, so they come from the sequential scan.
  std::vector<std::pair<int32_t, ArchiveEntryLocation>> scanned;
  for (const std::string& name : names) {
    ArchiveEntryLocation at;
    int32_t offset = FindArchiveEntry(name, &at);
    scanned.push_back({offset, at});
  }
  BuildArchiveIndex();
  for (size_t i = 0; i < names.size(); ++i) {
    ArchiveEntryLocation at;
    ASSERT_EQ(FindArchiveEntry(names[i], &at), scanned[i].first) << names[i];
    if (scanned[i].first < 0) continue;
    EXPECT_EQ(at.archivePath, scanned[i].second.archivePath);
    EXPECT_EQ(at.kind, scanned[i].second.kind);
    EXPECT_EQ(at.storedSize, scanned[i].second.storedSize);
    EXPECT_EQ(at.originalSize, scanned[i].second.originalSize);
  }
}

TEST_F(ArchiveLookup, OverlongNamesAndOffsetsBeyond31BitsAreSkippedInPlace) {
  std::string archive =
      BuildArchive({{std::string(5000, 'n'), 0, "long"}, {"huge.txt", 0, "h"}, {"after.txt", 0, "a"}});
  // Give huge.txt an original size of 0x80000000.
  size_t at = archive.find("huge.txt") + 9 + 1 + 8;
  archive[at] = '\x80';
  WriteBytes("arc.oma", archive);
  // Neither the 5000-byte name nor the oversized member is found, yet the scan steps past both and
  // still reaches after.txt.
  EXPECT_EQ(Find(std::string(5000, 'n').c_str()), -1);
  EXPECT_EQ(Find("huge.txt"), -1);
  EXPECT_GE(Find("after.txt"), 0);
}

TEST_F(ArchiveLookup, OMAGetFileGivesTheHostPathAndOffsetWithoutLead) {
  std::filesystem::create_directories("Pack");
  archiveHeaderSkip[1] = 1;
  // The setting is lower case while the folder on disk is Pack; OMAGetFile reports the path as it
  // exists on disk with a slash, unlike the backslash paths in ArchiveEntryLocation.
  archiveDir = "pack";
  WriteBytes("Pack/arc.oma", "\x01\x02" + kTwentyEightBytes);
  char path[kOmaGetFilePathSize];
  int offset = 0, size = 0;
  // om3 alone gives the two-byte lead written in front. The offset leaves out that lead, the size
  // is the three stored bytes, and OMAGetFile returns 1 when the name is found and 0 when it is
  // not.
  ASSERT_EQ(OMAGetFile("A.TXT", path, &offset, &size), 1);
  EXPECT_EQ(std::string(path), "Pack/arc.oma");
  EXPECT_EQ(offset, 25);
  EXPECT_EQ(size, 3);
  EXPECT_EQ(OMAGetFile("b.txt", path, &offset, &size), 0);
}

TEST_F(ArchiveLookup, PlugInsReachOMAGetFileInTheEngine) {
  // The test plug-in is installed under its .so name and called by its .dll name.
  ASSERT_TRUE(InstallTestPlugin("general_plugin", "omaplug.so")) << "build the test plug-ins in tests/plugins";
  archiveHeaderSkip[0] = 1;
  WriteBytes("arc.oma", "\x01" + kTwentyEightBytes);
  getretValue = 0;
  // With om2's one-byte lead, the plug-in's call must return 25 in getretValue, and the string
  // must give the size followed by the archive path.
  RunGeneralPlugin("omaplug.dll/oma:A.TXT");
  EXPECT_EQ(getretValue, 25);
  EXPECT_STREQ(getretString, "3 arc.oma");
}

}  // namespace
