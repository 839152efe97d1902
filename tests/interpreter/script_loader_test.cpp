// LoadScript: which files are read and joined, the end table, the
// scrambled single file, and the first line's directives.
#include <gtest/gtest.h>

#include "core/main_window.h"
#include "interpreter/script_buffer.h"
#include "tests/interpreter/interpreter_host.h"

namespace interpreter_test {
namespace {

// XORs each byte with key. Applying the same key again restores the text, which is how the loader
// is expected to read it back.
std::string Scramble(const std::string& text, uint8_t key) {
  std::string out = text;
  for (char& c : out) c = static_cast<char>(static_cast<uint8_t>(c) ^ key);
  return out;
}

// Copies exactly scriptLength bytes, so the NUL the loader puts after the script is not included.
std::string ScriptText() { return std::string(scriptBuffer, scriptLength); }

// First-line directives can change the screen size, so each test starts from 640x480 and the
// previous size is put back afterwards.
class ScriptLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedWidth_ = screenWidth;
    savedHeight_ = screenHeight;
    screenWidth = 640;
    screenHeight = 480;
  }
  void TearDown() override {
    screenWidth = savedWidth_;
    screenHeight = savedHeight_;
  }
  InterpreterHost host;

 private:
  int32_t savedWidth_ = 0;
  int32_t savedHeight_ = 0;
};

// CR LF becomes LF, and 1.txt is cut at the 0x1A byte. Each of the 100 file numbers ends with one
// line feed, even when the file is absent. scriptFileEnd[n] is the offset of that closing line
// feed: 3 after "a\nb", 5 after "c", 6 for the missing 2.txt, up to 103 for 99.
TEST_F(ScriptLoaderTest, JoinsNumberedFilesWithALineFeedPerNumber) {
  host.WriteFile("0.txt", "a\r\nb");
  host.WriteFile("1.txt", "c\x1A" "dropped");
  ASSERT_TRUE(host.Load());
  EXPECT_EQ(ScriptText(), "a\nb\nc\n" + std::string(98, '\n'));
  EXPECT_EQ(scriptFileEnd[0], 3);
  EXPECT_EQ(scriptFileEnd[1], 5);
  EXPECT_EQ(scriptFileEnd[2], 6);
  EXPECT_EQ(scriptFileEnd[99], 103);
  EXPECT_EQ(scriptBuffer[scriptLength], '\0');
  EXPECT_EQ(scriptFromTextFiles, 1);
}

// 3.txt is read rather than 03.txt. 01.txt stands in for the absent 1.txt. 012.txt is never read
// because the leading-zero name is tried only for numbers below ten. This gives "\n", "one\n",
// "\n", "short\n" and then 96 empty lines.
TEST_F(ScriptLoaderTest, TheShortNameWinsAndTheLeadingZeroNameServesOnlyBelowTen) {
  host.WriteFile("3.txt", "short");
  host.WriteFile("03.txt", "zero");
  host.WriteFile("01.txt", "one");
  host.WriteFile("012.txt", "never");
  ASSERT_TRUE(host.Load());
  EXPECT_EQ(ScriptText(), "\none\n\nshort\n" + std::string(96, '\n'));
}

// With no files at all, only the hundred closing line feeds remain.
TEST_F(ScriptLoaderTest, WithoutAnyFileTheScriptIsAHundredLineFeeds) {
  ASSERT_TRUE(host.Load());
  EXPECT_EQ(ScriptText(), std::string(100, '\n'));
}

// With no file 0, omscript.zat is read and its 0x5A XOR undone, while omscript.dat and 5.txt are
// ignored. One line feed is appended. scriptFileEnd then holds 0 for entry 0 and 16777215 for
// entry 99.
TEST_F(ScriptLoaderTest, TheZatFileIsUnscrambledWhenNoFileZeroExists) {
  host.WriteFile("omscript.zat", Scramble("*define\ngame\n", 0x5A));
  host.WriteFile("omscript.dat", Scramble("other", 0x3F));
  host.WriteFile("5.txt", "ignored");
  ASSERT_TRUE(host.Load());
  EXPECT_EQ(ScriptText(), "*define\ngame\n\n");
  EXPECT_EQ(scriptFromTextFiles, 0);
  EXPECT_STREQ(scriptSingleFileName, "omscript.zat");
  EXPECT_EQ(scriptFileEnd[0], 0);
  EXPECT_EQ(scriptFileEnd[99], 16777215);
}

// With only omscript.dat present, its bytes are XOR-ed back with 0x3F, not the zat key.
TEST_F(ScriptLoaderTest, TheDatFileUsesItsOwnKey) {
  host.WriteFile("omscript.dat", Scramble("abc", 0x3F));
  ASSERT_TRUE(host.Load());
  EXPECT_EQ(ScriptText(), "abc\n");
  EXPECT_STREQ(scriptSingleFileName, "omscript.dat");
}

// 00.txt counts as file 0, so the numbered text files are loaded and the scrambled file is not
// read.
TEST_F(ScriptLoaderTest, AFileNamedZeroZeroBeatsTheScrambledFile) {
  host.WriteFile("00.txt", "plain");
  host.WriteFile("omscript.zat", Scramble("scrambled", 0x5A));
  ASSERT_TRUE(host.Load());
  EXPECT_EQ(ScriptText().substr(0, 6), "plain\n");
}

// One case: the script's first line and the screen width, height and globalBorder expected after
// loading.
struct FirstLineCase {
  const char* firstLine;
  int32_t width;
  int32_t height;
  int32_t border;
};

class FirstLineTest : public ScriptLoaderTest, public ::testing::WithParamInterface<FirstLineCase> {};

// globalBorder starts at 200, so a case that sets no value shows it unchanged.
TEST_P(FirstLineTest, SetsScreenSizeAndGlobalBorder) {
  globalBorder = 200;
  host.WriteFile("0.txt", std::string(GetParam().firstLine) + "\n*define\n");
  ASSERT_TRUE(host.Load());
  EXPECT_EQ(screenWidth, GetParam().width);
  EXPECT_EQ(screenHeight, GetParam().height);
  EXPECT_EQ(globalBorder, GetParam().border);
}

// mode 400, 800 and 320 give 4:3 heights, and a blank may follow "value". With no comma in
// "mode400value250", the border is not set. After mode640 the value is also ignored. value is held
// to 0..4096, "valuex" gives 0, and a line that does not start with ';' changes nothing.
INSTANTIATE_TEST_SUITE_P(Cases, FirstLineTest,
                         ::testing::Values(FirstLineCase{";mode400,value250", 400, 300, 250},
                                           FirstLineCase{";mode800", 800, 600, 200},
                                           FirstLineCase{";mode320 comment", 320, 240, 200},
                                           FirstLineCase{";value250", 640, 480, 250},
                                           FirstLineCase{";value 300", 640, 480, 300},
                                           FirstLineCase{";mode400value250", 400, 300, 200},
                                           FirstLineCase{";mode640,value250", 640, 480, 200},
                                           FirstLineCase{";value99999", 640, 480, 4096},
                                           FirstLineCase{";value-5", 640, 480, 0},
                                           FirstLineCase{";valuex", 640, 480, 0},
                                           FirstLineCase{"mov %0,1", 640, 480, 200}));

}  // namespace
}  // namespace interpreter_test
