// The tagged image loader end to end in a temporary game folder: specs
// applied to sprites, the search order, the outcome table for missing files,
// archive members, plug-ins, mask merge, filters and the jpegmode retry.
#include "graphics/image_loader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "archive/archive_index.h"
#include "archive/archive_settings.h"
#include "archive/extraction.h"
#include "graphics/image_load_settings.h"
#include "graphics/image_spec.h"
#include "graphics/loader_seams.h"
#include "interpreter/string_log.h"
#include "interpreter/variables.h"
#include "platform/image_plugin_abi.h"
#include "platform/plugin_library.h"
#include "tests/archive/archive_writer.h"
#include "tests/archive/lzss_encoder.h"
#include "tests/archive/spb_encoder.h"
#include "tests/graphics/graphics_test_support.h"
#include "tests/support/bounded_run.h"
#include "tests/support/fixture_game.h"
#include "tests/support/game_script.h"
#include "tests/support/headless_run.h"

using gfxtest::Bgr;
using gfxtest::ErrorOf;
using gfxtest::PixelAt;

namespace {

// kA and kB differ in every channel, so reading one pixel tells which colour landed there. Both
// are written in B, G, R order, following the field order of Bgr.
constexpr Bgr kA{10, 20, 30};
constexpr Bgr kB{200, 100, 50};

// The BMP file of a w x h image whose pixel (x, y) is colour(x, y).
template <class Colour>
std::string BmpBytes(int w, int h, Colour colour) {
  // The sprite's own surface and BMP encoder build the file, so each fixture uses exactly the
  // layout the engine writes. colour is called once per pixel, row by row from the top.
  Sprite s;
  s.CreateSurface(w, h, 24);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) gfxtest::SetPixel(s, x, y, colour(x, y));
  return s.dib.EncodeBmp();
}

// A 2 x 1 picture with kA at x 0 and kB at x 1. When pixel 1 reads kB, the file's pixels reached
// the sprite rather than a blank surface.
std::string TwoColourBmp() { return BmpBytes(2, 1, [](int x, int) { return x ? kB : kA; }); }

// Loads specs into one sprite from a temporary game folder. Before each test, every global setting
// the loader reads is put back to a known value.
class LoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The multiply table and a 640 x 480 screen come first. CatchReportedErrors makes a reported
    // error throw ReportedError, so Load can return the error instead of the run ending.
    gfxtest::PrepareGraphics();
    gfxtest::CatchReportedErrors();
    ResetLoaderSeams();
    // These settings are globals shared by every test. A test that turns on quiet or noloaderror
    // would otherwise change the outcome of the tests after it.
    imageLoadSettings.defaultTransMode = 0;
    imageLoadSettings.imagePluginCount = 0;
    imageLoadSettings.jpegMode = imageLoadSettings.noLoadError = imageLoadSettings.imageLoadQuiet = imageLoadSettings.fileLogOn = 0;
    imageLoadSettings.jpegInMemory = 1;
    archiveSettings.archivesOn = 0;
    ClearArchiveIndex();
    nameLogs.fileLog.count = 0;
    // The temporary folder sits inside the game folder, so TempFolderEmpty can check that
    // extracted and fallback copies are deleted. The path ends in a slash, and snprintf cuts it to
    // fit the record's buffer.
    std::filesystem::create_directory(folder.Path() + "/tmp");
    std::snprintf(engineRecord.tempDirPath, sizeof engineRecord.tempDirPath, "%s/tmp/", folder.Path().c_str());
  }
  // Archives and extractor rows are cleared after each test, so an archive written by one test is
  // never searched by the next.
  void TearDown() override {
    archiveSettings.archivesOn = 0;
    ClearArchiveIndex();
    ClearExtractorRows();
  }
  // Returns the reported error, or nothing when the load went through. The sprite lives for the
  // whole test, which is what lets a second load of the same spec be seen to skip the work.
  std::optional<gfxtest::ReportedError> Load(const char* spec) {
    return ErrorOf([&] { LoadImageJpegFallback(&sprite, spec); });
  }
  // The archive is written as arc.oma in the game folder, and archives are switched on so that
  // later loads look for members in it.
  void WriteArchive(const std::vector<ArchiveMember>& members) {
    folder.Write("arc.oma", BuildArchive(members));
    archiveSettings.archivesOn = 1;
  }
  bool TempFolderEmpty() const { return std::filesystem::is_empty(folder.Path() + "/tmp"); }

  gfxtest::ScopedGameFolder folder;
  Sprite sprite;
};

}  // namespace

TEST_F(LoaderTest, LoadsAFileWithItsTag) {
  folder.Write("pic.bmp", TwoColourBmp());
  // Tag c gives mode 3 here. The upper-case name still finds the lower-case file, and the spec is
  // kept in the sprite exactly as given.
  ASSERT_FALSE(Load(":c;PIC.BMP"));
  ASSERT_TRUE(sprite.HasImage());
  EXPECT_EQ(sprite.transMode, 3);
  EXPECT_STREQ(sprite.spec, ":c;PIC.BMP");
  EXPECT_EQ(PixelAt(sprite, 1, 0), kB);
  // Without a tag the default mode applies.
  imageLoadSettings.defaultTransMode = 4;
  // Without a tag, the defaultTransMode of 4 set just above becomes the sprite's mode.
  ASSERT_FALSE(Load("pic.bmp"));
  EXPECT_EQ(sprite.transMode, 4);
}

TEST_F(LoaderTest, TheSameSpecOnlyRewindsTheCell) {
  folder.Write("pic.bmp", TwoColourBmp());
  ASSERT_FALSE(Load(":l/2,100,0;pic.bmp"));
  sprite.cell = 1;
  sprite.alpha = 77;
  // The file is replaced by a picture 4 pixels wide. Width 2 and the kept alpha 77 show that the
  // identical spec only rewound the cell to 0 and did not read the file.
  folder.Write("pic.bmp", BmpBytes(4, 1, [](int, int) { return kA; }));
  ASSERT_FALSE(Load(":l/2,100,0;pic.bmp"));
  EXPECT_EQ(sprite.cell, 0);
  EXPECT_EQ(sprite.alpha, 77);
  EXPECT_EQ(sprite.dib.width, 2) << "not loaded again";
  // A spec differing only in letter case loads again.
  ASSERT_FALSE(Load(":l/2,100,0;PIC.bmp"));
  // Specs are compared by exact case. PIC.bmp therefore reads the new 4-wide file, and alpha
  // returns to -1.
  EXPECT_EQ(sprite.dib.width, 4);
  EXPECT_EQ(sprite.alpha, -1);
}

TEST_F(LoaderTest, CellDeclarationsReachTheSprite) {
  folder.Write("pic.bmp", BmpBytes(6, 1, [](int, int) { return kA; }));
  // A cell list in angle brackets gives each cell its own duration. cellMs becomes the kPerCellMs
  // marker and the table holds the entries, so cell 2 reads 150. The last field, 1, becomes
  // animMode.
  ASSERT_FALSE(Load(":a/3,<50,100,150>,1;pic.bmp"));
  EXPECT_EQ(sprite.transMode, 1);
  EXPECT_EQ(sprite.cellCount, 3);
  EXPECT_EQ(sprite.cellMs, kPerCellMs);
  ASSERT_NE(sprite.cellMsTable, nullptr);
  EXPECT_EQ(sprite.cellMsTable[2], 150);
  EXPECT_EQ(sprite.animMode, 1);
  // A plain duration with mode 3 gives kFrozenCellMs and drops the per-cell table.
  ASSERT_FALSE(Load(":c/2,100,3;pic.bmp"));
  EXPECT_EQ(sprite.cellMs, kFrozenCellMs);
  EXPECT_EQ(sprite.cellMsTable, nullptr);
}

TEST_F(LoaderTest, AnExplicitMinusOneDurationIsNoPerCellTable) {
  folder.Write("pic.bmp", BmpBytes(6, 1, [](int, int) { return kA; }));
  ASSERT_FALSE(Load(":a/3,<50,100,150>,0;pic.bmp"));
  sprite.cell = 1;
  // With cell 1 selected, CurrentCellMs takes entry 1 of the table, which is 100.
  EXPECT_EQ(sprite.CurrentCellMs(), 100);
  // The duration -1 once equalled the table marker while no table existed.
  ASSERT_FALSE(Load(":a/2,-1,0;pic.bmp"));
  // A duration of -1 must not be taken for the per-cell marker. cellMs stays unequal to
  // kPerCellMs, and CurrentCellMs returns the -1 itself.
  EXPECT_NE(sprite.cellMs, kPerCellMs);
  EXPECT_EQ(sprite.cellMsTable, nullptr);
  EXPECT_EQ(sprite.CurrentCellMs(), -1) << "a negative duration: the sprite never animates";
}

TEST_F(LoaderTest, StarMakesAOnePixelSurface) {
  // A spec starting with * makes a 1 x 1 surface without reading any file. Its mode comes from the
  // default, 0 here.
  ASSERT_FALSE(Load("*3"));
  ASSERT_TRUE(sprite.HasImage());
  EXPECT_EQ(sprite.dib.width, 1);
  EXPECT_EQ(sprite.transMode, 0);
  EXPECT_STREQ(sprite.spec, "*3");
}

TEST_F(LoaderTest, SpecErrorsAreReported) {
  // Zero cells is a tag error. A text spec with no colour after :s is a separate error with its
  // own caption.
  const auto tag = Load(":a/0,100,0;x.bmp");
  ASSERT_TRUE(tag);
  EXPECT_EQ(tag->caption, "タグエラー");
  EXPECT_EQ(tag->message, "タグの指定がおかしいです。");
  const auto text = Load(":snothing");
  ASSERT_TRUE(text);
  EXPECT_EQ(text->caption, "エラー");
  EXPECT_EQ(text->message, "画像タグ:sの次は色指定#rrggbbです。");
  // Only the presence of an error is checked, because its text belongs to the colour reader.
  EXPECT_TRUE(Load(":#12345x;a.bmp")) << "a bad colour digit is the colour reader's error";
}

TEST_F(LoaderTest, MissingFilesFollowTheOutcomeTable) {
  // Each missing-file switch gives its own outcome. With neither set, the open error is reported.
  // imageLoadQuiet gives a 2 x 2 blank and no error. noLoadError leaves the sprite without an
  // image and reports nothing.
  const auto plain = Load("none.bmp");
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->caption, "ロードエラー");
  EXPECT_EQ(plain->message, "ファイルnone.bmpを開けません。");

  // The failed load kept its spec, as every load does.
  EXPECT_STREQ(sprite.spec, "none.bmp");
  imageLoadSettings.imageLoadQuiet = 1;
  ASSERT_FALSE(Load("none2.bmp"));
  EXPECT_EQ(sprite.dib.width, 2) << "a 2 x 2 blank";
  imageLoadSettings.imageLoadQuiet = 0;

  imageLoadSettings.noLoadError = 1;
  ASSERT_FALSE(Load("gone.bmp"));
  EXPECT_FALSE(sprite.HasImage());
  imageLoadSettings.noLoadError = 0;

  // A file holding only the two magic bytes opens but fails to decode. That is a different error
  // from a missing file.
  folder.Write("bad.bmp", "BM");
  const auto broken = Load("bad.bmp");
  ASSERT_TRUE(broken);
  EXPECT_EQ(broken->caption, "エラー");
  EXPECT_EQ(broken->message, "ロード失敗!");
}

TEST_F(LoaderTest, UnknownExtensionsNeedAPluginRow) {
  // An extension without an image plugin row is reported like a file that cannot be opened.
  folder.Write("pic.xyz", "data");
  const auto none = Load("pic.xyz");
  ASSERT_TRUE(none);
  EXPECT_EQ(none->message, "ファイルpic.xyzを開けません。");
  // noloaderror alone only reaches the final check.
  imageLoadSettings.noLoadError = 1;
  // The failed load kept its spec, so the sprite is reset before the same spec is loaded again.
  sprite.ResetSprite();
  const auto quiet = Load("pic.xyz");
  ASSERT_TRUE(quiet);
  // noLoadError only hides the open failure, so the load then fails at the final check with the
  // general failure message.
  EXPECT_EQ(quiet->message, "ロード失敗!");
}

TEST_F(LoaderTest, JpegModeRetriesBmpNamesAsJpg) {
  // Under jpegMode a failing .bmp name is retried as .jpg. When the retry also fails, the message
  // is the rewritten spec, tag included.
  imageLoadSettings.jpegMode = 1;
  const auto missing = Load(":c;none.bmp");
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->caption, "ロードエラー(JPEGMODE)");
  EXPECT_EQ(missing->message, ":c;none.jpg");
  // A name whose picture fails under jpegmode leaves the sprite empty quietly
  // when the retry finds a picture.
  if (std::system("convert -version >/dev/null 2>&1") != 0) GTEST_SKIP() << "convert is needed for a JPEG";
  // ImageMagick's convert makes a solid red 4 x 2 JPEG. The test is skipped when the tool is
  // absent.
  ASSERT_EQ(std::system(("convert -size 4x2 xc:#ff0000 " + folder.Path() + "/pic.jpg").c_str()), 0);
  ASSERT_FALSE(Load(":c;pic.bmp"));
  ASSERT_TRUE(sprite.HasImage());
  EXPECT_STREQ(sprite.spec, ":c;pic.jpg");
  EXPECT_EQ(sprite.dib.width, 4);
  const Bgr red = PixelAt(sprite, 1, 1);
  // JPEG is lossy, so the channels are compared within a tolerance of 4 rather than exactly.
  EXPECT_NEAR(red.r, 254, 4);
  EXPECT_NEAR(red.g, 0, 4);
}

// The content picks the decoder, whatever the name says: a BMP or a GIF
// named .jpg shows its pixels; bytes that none of them begin with (a JPEG
// needs FF D8 FF) keep the picture error.
TEST_F(LoaderTest, PicturesAreRecognisedByTheirContentNotTheirName) {
  if (std::system("convert -version >/dev/null 2>&1") != 0) GTEST_SKIP() << "convert is needed for the pictures";
  // BMP3 and GIF files are written under a .jpg name. Both must decode to 4 x 2 with red, Bgr{0,
  // 0, 255}, at their last pixel.
  for (const char* format : {"BMP3", "GIF"}) {
    SCOPED_TRACE(format);
    const std::string name = std::string(format) + ".jpg";
    ASSERT_EQ(std::system(("convert -size 4x2 xc:#ff0000 " + std::string(format) + ":" + folder.Path() + "/" + name)
                              .c_str()),
              0);
    ASSERT_FALSE(Load((":c;" + name).c_str()));
    ASSERT_TRUE(sprite.HasImage());
    EXPECT_EQ(sprite.dib.width, 4);
    EXPECT_EQ(sprite.dib.height, 2);
    EXPECT_EQ(PixelAt(sprite, 3, 1), (Bgr{0, 0, 255}));
  }
  // These bytes match none of the decoders' signatures, so the picture error stays even though the
  // name ends in .jpg.
  folder.Write("other.jpg", std::string("\xFF\xD8\x00\x00BM GIF8", 10));
  const auto unknown = Load(":c;other.jpg");
  ASSERT_TRUE(unknown);
  EXPECT_EQ(unknown->message, "JPEGがロード出来ません。OLEが使えません");
}

TEST_F(LoaderTest, ArchiveMembers) {
  // The same BMP is stored three ways: LZSS-packed as method 2 with its unpacked size, SPB as
  // method 1, and stored unpacked as method 0.
  std::vector<uint8_t> bmp;
  for (char c : TwoColourBmp()) bmp.push_back(static_cast<uint8_t>(c));
  const std::vector<uint8_t> lzss = EncodeLzss(bmp);
  Sprite spbSource;
  gfxtest::MakeSurface(spbSource, 3, 2, kB);
  const std::vector<uint8_t> spb = EncodeSpb(spbSource.dib.View());
  WriteArchive({
      {"image\\pic.bmp", 2, std::string(lzss.begin(), lzss.end()), static_cast<int64_t>(bmp.size())},
      {"image\\pic2.bmp", 1, std::string(spb.begin(), spb.end())},
      {"image\\raw.bmp", 0, TwoColourBmp()},
  });
  ASSERT_FALSE(Load(":c;IMAGE/PIC.BMP"));
  EXPECT_EQ(PixelAt(sprite, 0, 0), kA);
  ASSERT_FALSE(Load(":c;image\\pic2.bmp"));
  EXPECT_EQ(sprite.dib.width, 3);
  EXPECT_EQ(PixelAt(sprite, 2, 1), kB);
  // The unpacked BMP member is refused with its own message, not decoded.
  const auto stored = Load("image\\raw.bmp");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->message, "BMPが圧縮されていません");
}

TEST_F(LoaderTest, MembersMissingFromTheArchives) {
  // The archive holds a member, so archives are searched, but none of the names asked for below.
  WriteArchive({{"x.bmp", 2, ""}});
  const struct {
    const char* name;
    int quiet, noError;
    const char* message;  // null: loads a 2 x 2 blank
  } cases[] = {
      {"a.bmp", 0, 0, "OMAアーカイブからファイルa.bmpがみつかりません"},
      {"a.jpg", 0, 0, "OMAアーカイブからファイルa.jpgがみつかりません"},
      {"a.bmp", 1, 1, nullptr},          // bmp: quiet is asked first
      {"a.jpg", 1, 1, "ロード失敗!"},      // jpg: noloaderror is asked first
      {"a.jpg", 1, 0, nullptr},
  };
  // Each case sets both switches and resets the sprite, so the previous case's spec and picture
  // cannot carry over. The table shows the order of checks depends on the extension: for .bmp
  // quiet wins, for .jpg noloaderror wins.
  for (const auto& c : cases) {
    imageLoadSettings.imageLoadQuiet = c.quiet;
    imageLoadSettings.noLoadError = c.noError;
    sprite.ResetSprite();
    const auto error = Load(c.name);
    if (c.message == nullptr) {
      EXPECT_FALSE(error) << c.name;
      EXPECT_EQ(sprite.dib.width, 2) << c.name;
    } else {
      ASSERT_TRUE(error) << c.name;
      EXPECT_EQ(error->message, c.message) << c.name << c.quiet << c.noError;
    }
  }
}

TEST_F(LoaderTest, JpegMembersDecodeFromMemoryThenThroughATempFile) {
  if (std::system("convert -version >/dev/null 2>&1") != 0) GTEST_SKIP() << "convert is needed for a JPEG";
  // A blue 5 x 3 JPEG is read into memory and its file deleted, so only the archive member can
  // supply it.
  ASSERT_EQ(std::system(("convert -size 5x3 xc:#0000ff " + folder.Path() + "/src.jpg").c_str()), 0);
  std::ifstream in(folder.Path() + "/src.jpg", std::ios::binary);
  const std::string jpeg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove(folder.Path() + "/src.jpg");
  WriteArchive({{"bg\\blue.jpg", 0, jpeg}});
  // With jpegInMemory 1 the member is decoded from memory; with 0 it goes through a temporary
  // file. Both must give the same picture and leave tmp empty.
  for (int inMemory : {1, 0}) {
    imageLoadSettings.jpegInMemory = inMemory;
    sprite.ResetSprite();
    ASSERT_FALSE(Load("bg\\blue.jpg"));
    ASSERT_TRUE(sprite.HasImage());
    EXPECT_EQ(sprite.dib.width, 5);
    EXPECT_NEAR(PixelAt(sprite, 2, 1).b, 254, 4);
    EXPECT_TRUE(TempFolderEmpty()) << "the fallback copy is removed";
  }
}

TEST_F(LoaderTest, ExtractorPluginsServeFilesFoundNowhereElse) {
  // The picture exists only inside data.pak. The extractor row pairs that file with pakfetch.dll,
  // which is the only route to it.
  folder.Write("data.pak", BuildPlainArchive({{"ex\\pic.bmp", TwoColourBmp()}}));
  AddExtractorRow("data.pak|pakfetch.dll");
  ASSERT_FALSE(Load(":c;ex\\pic.bmp"));
  ASSERT_TRUE(sprite.HasImage());
  EXPECT_EQ(PixelAt(sprite, 1, 0), kB);
  EXPECT_TRUE(TempFolderEmpty()) << "the extracted copy is deleted after decoding";
}

TEST_F(LoaderTest, MaskImagesAreMergedIntoAColourAndMaskSurface) {
  folder.Write("c.bmp", TwoColourBmp());
  folder.Write("m.bmp", BmpBytes(3, 1, [](int x, int) { return Bgr{static_cast<uint8_t>(x * 100), 0, 0}; }));
  // The text after :m up to the semicolon names the mask file, and c.bmp is the colour file. The
  // merged surface is twice the colour width, colour on the left and mask on the right, so pixel 3
  // holds mask pixel 1, blue 100.
  ASSERT_FALSE(Load(":mm.bmp;c.bmp"));
  EXPECT_EQ(sprite.transMode, 1);
  EXPECT_EQ(sprite.dib.width, 4);
  // The spec is left empty, so the next load of the same spec is never skipped as a repeat.
  EXPECT_EQ(sprite.spec[0], '\0') << "so the same spec always loads again";
  EXPECT_EQ(PixelAt(sprite, 1, 0), kB);
  EXPECT_EQ(PixelAt(sprite, 3, 0).b, 100);
  // A cell count combined with a :m mask file is refused.
  const auto cells = Load(":mm.bmp/2,10,0;c.bmp");
  ASSERT_TRUE(cells);
  EXPECT_EQ(cells->message, "画像指定タグ:mファイル名のときは複数セル画像はサポートしていません。");
}

TEST_F(LoaderTest, FiltersApplyToEveryCell) {
  folder.Write("two.bmp", BmpBytes(4, 1, [](int, int) { return Bgr{200, 100, 50}; }));
  // b128 halves every channel of both cells: 200, 100, 50 become 100, 50, 25.
  ASSERT_FALSE(Load("<b128>:c/2,0,3;two.bmp"));
  for (int x = 0; x < 4; ++x) EXPECT_EQ(PixelAt(sprite, x, 0), (Bgr{100, 50, 25})) << x;
  ASSERT_FALSE(Load("<rgb255,0,-5>:c;two.bmp"));
  EXPECT_EQ(PixelAt(sprite, 0, 0), (Bgr{0, 0, 50}));
  // In mask images only the colour halves are filtered.
  ASSERT_FALSE(Load("<b0>:a;two.bmp"));
  EXPECT_EQ(PixelAt(sprite, 1, 0), (Bgr{0, 0, 0}));
  EXPECT_EQ(PixelAt(sprite, 2, 0), (Bgr{200, 100, 50}));
  // Palette images cannot be filtered.
  Sprite paletted;
  // An 8-bit surface encoded as a BMP gives a palette file that the filter must refuse.
  paletted.CreateSurface(1, 1, 8);
  folder.Write("p.bmp", paletted.dib.EncodeBmp());
  const auto error = Load("<b10>p.bmp");
  ASSERT_TRUE(error);
  EXPECT_EQ(error->message, "フルカラー画像以外ではフィルタはかけられません");
}

TEST_F(LoaderTest, FileNamesGoToTheFileLog) {
  folder.Write("pic.bmp", TwoColourBmp());
  // With fileLogOn set, the plain file name, without its tag, is logged once.
  imageLoadSettings.fileLogOn = 1;
  ASSERT_FALSE(Load(":c;pic.bmp"));
  EXPECT_EQ(nameLogs.fileLog.count, 1);
  EXPECT_EQ(HasStringLogEntry(nameLogs.fileLog, "pic.bmp"), 1);
}

namespace {

// Starts at mode 9 and length -1, values these tests never expect, so a passing check shows the
// fake really ran.
struct PluginCall {
  unsigned mode = 9;
  long length = -1;
  std::string firstBytes;
};
PluginCall lastPluginCall;
// What the fake decoder claims: a 2 x 1 image, or a header that lies.
int pluginClaimedColours = 0;

// In mode 1 the first argument holds member bytes, so only four are copied. Otherwise it is a
// NUL-terminated path. The header claims 2 x 1 at 24 bits, with biClrUsed set by the test.
int FakeGetPicture(const char* nameOrBytes, long length, unsigned mode, OmbrLocalHandle* info, OmbrLocalHandle* bits,
                   void*, long) {
  lastPluginCall.mode = mode;
  lastPluginCall.length = length;
  lastPluginCall.firstBytes = mode == 1 ? std::string(nameOrBytes, 4) : std::string(nameOrBytes);
  BitmapInfoHeader header{};
  header.biSize = 40;
  header.biWidth = 2;
  header.biHeight = 1;
  header.biPlanes = 1;
  header.biBitCount = 24;
  header.biClrUsed = static_cast<uint32_t>(pluginClaimedColours);
  *info = OmbrLocalAlloc(OMBR_LMEM_MOVEABLE, sizeof header);
  std::memcpy(OmbrLocalLock(*info), &header, sizeof header);
  *bits = OmbrLocalAlloc(OMBR_LMEM_MOVEABLE, 8);
  auto* p = static_cast<uint8_t*>(OmbrLocalLock(*bits));
  const uint8_t pixels[6] = {kA.b, kA.g, kA.r, kB.b, kB.g, kB.r};
  std::memcpy(p, pixels, 6);
  return 0;
}

// Only GetPicture resolves, so every other symbol lookup returns null.
void* FakePluginSymbols(const char* symbol) {
  return std::strcmp(symbol, "GetPicture") == 0 ? reinterpret_cast<void*>(&FakeGetPicture) : nullptr;
}

}  // namespace

TEST_F(LoaderTest, ImagePluginsDecodeFilesAndArchiveMembers) {
  // The fake is registered under the name in the plugin row. The row's XYZ part sends files with
  // that extension to it.
  ASSERT_TRUE(platform::RegisterBuiltinPlugin("fakepic.dll", FakePluginSymbols));
  imageLoadSettings.imagePlugins[0] = String("fakepic.dll|XYZ");
  imageLoadSettings.imagePluginCount = 1;
  pluginClaimedColours = 0;
  folder.Write("pic.xyz", "file");
  ASSERT_FALSE(Load(":c;pic.xyz"));
  EXPECT_EQ(lastPluginCall.mode, 0u);
  EXPECT_NE(lastPluginCall.firstBytes.find("pic.xyz"), std::string::npos) << "a host path in file mode";
  EXPECT_EQ(PixelAt(sprite, 1, 0), kB);

  // The archive member reaches the plugin as bytes in mode 1, with its length of 6.
  WriteArchive({{"in.xyz", 0, "MEMBER"}});
  sprite.ResetSprite();
  ASSERT_FALSE(Load(":c;in.xyz"));
  EXPECT_EQ(lastPluginCall.mode, 1u);
  EXPECT_EQ(lastPluginCall.length, 6);
  EXPECT_EQ(lastPluginCall.firstBytes, "MEMB");
  EXPECT_EQ(PixelAt(sprite, 0, 0), kA);

  // A header claiming more colours than any palette is refused, not copied.
  pluginClaimedColours = 300;
  // biClrUsed of 300 makes the fake's header claim more colours than a palette can hold.
  const auto lying = Load("pic.xyz");
  ASSERT_TRUE(lying);
  EXPECT_EQ(lying->message, "ロード失敗!");
}

namespace {
// Records what the text builders received, so a test can check the parsed colours, text, sizes and
// type, and count the calls.
struct TextRequest {
  std::vector<int32_t> colours;
  std::string text;
  int width = 0, height = 0, pitch = 0, type = -1;
  int calls = 0;
};
TextRequest textRequest;
}  // namespace

TEST_F(LoaderTest, TextSpritesGoToTheTextBuilder) {
  textRequest = {};
  loaderSeams.buildTextSpriteDefault = [](Sprite* s, const int32_t* colours, const char* text, int type, int) {
    // Copies kMaxTextSpriteColours plus one entries. The entry after the last given colour shows
    // the -1 that ends the list.
    textRequest.colours.assign(colours, colours + kMaxTextSpriteColours + 1);
    textRequest.text = text;
    textRequest.type = type;
    ++textRequest.calls;
    s->CreateSurface(4, 2, 24);
  };
  // The sized builder serves :s specs that carry width, height and pitch.
  loaderSeams.buildTextSpriteSized = [](Sprite*, const int32_t*, const char* text, int w, int h, int pitch, int type) {
    textRequest.text = text;
    textRequest.width = w, textRequest.height = h, textRequest.pitch = pitch, textRequest.type = type;
    ++textRequest.calls;
  };
  const int32_t glyphType = 2;
  // mojiType points at 2, and the builders must receive that value as their type.
  loaderSeams.mojiType = &glyphType;
  ASSERT_FALSE(Load(":s#ff0000#00ff00Hello"));
  EXPECT_EQ(textRequest.text, "Hello");
  EXPECT_EQ(textRequest.colours[0], 0xFF0000);
  EXPECT_EQ(textRequest.colours[1], 0x00FF00);
  EXPECT_EQ(textRequest.colours[2], -1);
  EXPECT_EQ(textRequest.type, 2);
  // Text sprites get two cells frozen on the first, are marked as text and take mode 1.
  EXPECT_EQ(sprite.cellCount, 2);
  EXPECT_EQ(sprite.cellMs, kFrozenCellMs);
  EXPECT_EQ(sprite.isTextSprite, 1);
  EXPECT_EQ(sprite.transMode, 1);
  EXPECT_STREQ(sprite.spec, ":s#ff0000#00ff00Hello");

  // A variable's text is read at the first load only.
  variables.strVars[12].Assign("first");
  // $12 takes its text from string variable 12.
  ASSERT_FALSE(Load(":s/20,22,2;#ffffff$12"));
  EXPECT_EQ(textRequest.text, "first");
  EXPECT_EQ(textRequest.pitch, 22);
  EXPECT_EQ(textRequest.type, 2);
  // The variable changes, but loading the identical spec again must not call a builder.
  variables.strVars[12].Assign("second");
  const int calls = textRequest.calls;
  ASSERT_FALSE(Load(":s/20,22,2;#ffffff$12"));
  EXPECT_EQ(textRequest.calls, calls);
}

namespace {

// The largest file left in a folder and its sub-folders.
uintmax_t LargestFileIn(const std::string& folder) {
  // Walks every sub-folder, so a copy left anywhere under the folder counts.
  uintmax_t largest = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) largest = std::max(largest, entry.file_size());
  return largest;
}

}  // namespace

// A 25-byte archive whose one member claims 0x7FFFFFFF bytes once made the
// loader allocate that much and copy it to a temporary file. Now the member
// is refused before anything is allocated: the loader's own error, at once,
// even in a process limited to 1.5 GB of address space.
TEST(HostileArchives, MembersBeyondTheFileFailAtOnce) {
  const struct {
    const char* fixture;
    const char* message;
  } cases[] = {
      {"graphics/hostile_games/jpeg_beyond_file", "JPEGがロード出来ません。OLEが使えません"},
      {"graphics/hostile_games/lzss_beyond_file", "ロード失敗!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    test_support::GameFolder player;
    const std::string game = test_support::CopyFixtureGame(c.fixture, player, "game");
    // The size check ensures the fixture is the tiny archive that claims a far larger member.
    ASSERT_EQ(std::filesystem::file_size(game + "/arc.oma"), 25u);
    std::filesystem::create_directory(player.PathOf("temp"));
    test_support::HeadlessOptions options;
    options.screenshot = false;
    options.tempDir = player.PathOf("temp");
    // RunBounded runs the whole game headless. The outcome must be exit status 1 and one message
    // box, whose first line is compared.
    const test_support::HeadlessResult run = test_support::RunBounded(game, options);
    EXPECT_EQ(run.exitStatus, 1) << run.output;
    ASSERT_EQ(run.boxes.size(), 1u) << run.output;
    EXPECT_EQ(run.boxes[0].caption, "エラー");
    EXPECT_EQ(run.boxes[0].text.substr(0, run.boxes[0].text.find('\n')), c.message);
    // A largest file under 4096 bytes shows nothing near the claimed size was written to temp.
    EXPECT_LT(LargestFileIn(player.PathOf("temp")), 4096u) << "no copy of the claimed size";
  }
}

// Tiny pictures whose headers claim up to 1 GiB once took that much a
// sprite. A BMP is refused when the file cannot hold the pixels it claims,
// and any decoded picture past 2^28 bytes, before memory is taken for it:
// the loader's own error, at once, in 1.5 GB of address space.
TEST(HostilePictures, ClaimsBeyondTheBoundsFailAtOnce) {
  const struct {
    const char* name;
    const char* message;
  } cases[] = {
      {"huge.bmp", "ロード失敗!"},
      {"huge.spb", "ロード失敗!"},
      {"huge.jpg", "JPEGがロード出来ません。OLEが使えません"},
      {"huge_gif.jpg", "JPEGがロード出来ません。OLEが使えません"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::GameFolder player;
    const std::string game =
        test_support::CopyFixtureGame("graphics/hostile_games/pictures_beyond_bounds", player, "game");
    // The script shows the same picture on sprites 1 and 2. Exactly one message box is still
    // expected, because the first failure already ends the run.
    player.Write("game/0.txt", test_support::ShiftJisScript(game_script::Game(
                                   std::string("lsp 1,\"") + c.name + "\",0,0 : lsp 2,\"" + c.name + "\",0,0")));
    test_support::HeadlessOptions options;
    options.screenshot = false;
    const test_support::HeadlessResult run = test_support::RunBounded(game, options);
    EXPECT_EQ(run.exitStatus, 1) << run.output;
    ASSERT_EQ(run.boxes.size(), 1u) << run.output;
    EXPECT_EQ(run.boxes[0].caption, "エラー");
    EXPECT_EQ(run.boxes[0].text.substr(0, run.boxes[0].text.find('\n')), c.message);
  }
}

// A picture beside the game folder is not the game's to show.
TEST(HostileNames, ImageNamesClimbingOutOfTheGameFolderAreNotFound) {
  test_support::GameFolder player;
  const std::string game = test_support::CopyFixtureGame("graphics/hostile_games/climbing_image", player, "game");
  player.Write("outside.bmp", TwoColourBmp());
  test_support::HeadlessOptions options;
  options.screenshot = false;
  // This run is headless but not bounded, since there are no large claims to contain.
  const test_support::HeadlessResult run = test_support::RunHeadless(game, options);
  EXPECT_EQ(run.exitStatus, 1);
  ASSERT_EQ(run.boxes.size(), 1u) << run.output;
  EXPECT_EQ(run.boxes[0].caption, "ロードエラー");
  // The name that climbs out of the game folder is reported as a file that cannot be opened, with
  // its backslash kept.
  EXPECT_EQ(run.boxes[0].text.substr(0, run.boxes[0].text.find('\n')), "ファイル..\\outside.bmpを開けません。");
}
