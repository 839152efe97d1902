// The build's text tables: the generator's Shift-JIS bytes for a fixture
// table, its refusals, and every engine table read back through the
// engine's own codec.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "platform/encoding.h"
#include "tests/support/build_paths.h"

namespace {

namespace fs = std::filesystem;

// status is the shell's exit status from std::system. errors is what the tool wrote to stderr.
// header stays empty when no header file exists after the run.
struct Generated {
  int status = 0;
  std::string errors;
  std::string header;
};

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class TextTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder name carries the process id, so concurrent test processes do not share files.
    // TearDown removes the folder with everything in it.
    folder_ = fs::temp_directory_path() / ("ombrel_text_table_" + std::to_string(getpid()));
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  Generated Run(const fs::path& table) {
    const fs::path header = folder_ / "texts.h", errors = folder_ / "errors.txt";
    // Any header left from an earlier Run is removed first. Otherwise a refused table would appear
    // to have written one.
    fs::remove(header);
    const std::string command = test_support::BinaryDir() + "/ombrel_text_table '" + table.string() + "' '" +
                                header.string() + "' 2>'" + errors.string() + "'";
    Generated out;
    // Only zero versus nonzero of this status is checked by the tests.
    out.status = std::system(command.c_str());
    out.errors = ReadAll(errors);
    if (fs::exists(header)) out.header = ReadAll(header);
    return out;
  }

  Generated RunLines(const std::string& lines) {
    const fs::path table = folder_ / "texts.txt";
    // The table is written in binary mode, so its bytes and line endings reach the generator
    // exactly as given.
    std::ofstream(table, std::ios::binary) << lines;
    return Run(table);
  }

  fs::path folder_;
};

struct Constant {
  std::string comment;  // the readable form written above it
  std::string bytes;
};

// The constants of a generated header by name.
std::map<std::string, Constant> Constants(const std::string& header) {
  // A match is a "// " comment line, then a constexpr char array whose initializer is nothing but
  // \xHH escapes. Group 1 is the comment, 2 the name, 3 the escapes. A constant written any other
  // way is not counted, and the size check in the first test would catch that.
  static const std::regex kConstant("// (.*)\ninline constexpr char (\\w+)\\[\\] = \"((?:\\\\x[0-9A-F]{2})*)\";");
  std::map<std::string, Constant> constants;
  for (std::sregex_iterator it(header.begin(), header.end(), kConstant), end; it != end; ++it) {
    const std::string escaped = (*it)[3];
    std::string bytes;
    // Each escape is four characters. For "\x8D" at i = 0, substr(2, 2) is "8D", which parses as
    // 141 and becomes one byte, and i moves to 4.
    for (size_t i = 0; i < escaped.size(); i += 4) bytes += static_cast<char>(std::stoi(escaped.substr(i + 2, 2), nullptr, 16));
    // A name that appears twice keeps its last match.
    constants[(*it)[2]] = {(*it)[1], bytes};
  }
  return constants;
}

TEST_F(TextTableTest, WritesEachTextAsItsShiftJisBytes) {
  struct Case {
    const char* line;
    const char* name;
    const char* bytes;
  } cases[] = {
      {"kPlain エラー", "kPlain", "\x83G\x83\x89\x81["},
      {"kTrailBackslash 構文", "kTrailBackslash", "\x8D\\\x95\xB6"},  // 構's second byte is '\'
      {"kTilde ０～１００", "kTilde", "\x82O\x81`\x82P\x82O\x82O"},
      {"kHalfWidth ｷｬﾝｾﾙ", "kHalfWidth", "\xB7\xAC\xDD\xBE\xD9"},
      {"kInnerQuotes 不正な命令\"%s\"です。", "kInnerQuotes", "\x95s\x90\xB3\x82\xC8\x96\xBD\x97\xDF\"%s\"\x82\xC5\x82\xB7\x81" "B"},
      {"kEscapes\ta\\r\\nb\\\\", "kEscapes", "a\r\nb\\"},
      {"kBlankAtEnd \"> \"", "kBlankAtEnd", "> "},
  };
  // Neither the leading "#" comment nor the blank line may produce a constant, since the count
  // below must equal the number of cases exactly.
  std::string table = "# a comment\n\n";
  for (const Case& c : cases) table += std::string(c.line) + "\n";
  const Generated generated = RunLines(table);
  ASSERT_EQ(generated.status, 0) << generated.errors;
  const std::map<std::string, Constant> constants = Constants(generated.header);
  ASSERT_EQ(constants.size(), std::size(cases));
  for (const Case& c : cases) {
    ASSERT_TRUE(constants.count(c.name)) << c.name;
    EXPECT_EQ(constants.at(c.name).bytes, c.bytes) << c.name;
  }
}

TEST_F(TextTableTest, RefusesABadTableAndWritesNoHeader) {
  struct Case {
    const char* lines;
    const char* error;
  } cases[] = {
      {"kOnce a\nkOnce b\n", "texts.txt:2: name given twice"},
      {"kEmoji \xF0\x9F\x98\x80\n", "texts.txt:1: not writable in code page 932"},
      {"plain text\n", "texts.txt:1: not `kName text`"},
      {"kNoText\n", "texts.txt:1: not `kName text`"},
      {"kBadEscape a\\q\n", "texts.txt:1: not `kName text`"},
  };
  for (const Case& c : cases) {
    // Each bad table must give a nonzero status, an error naming the table file and line, and no
    // header. Run's earlier removal makes that last check meaningful.
    const Generated generated = RunLines(c.lines);
    EXPECT_NE(generated.status, 0) << c.lines;
    EXPECT_NE(generated.errors.find(c.error), std::string::npos) << generated.errors;
    EXPECT_TRUE(generated.header.empty()) << c.lines;
  }
}

// iconv writes the tables; the engine decodes what it shows with its own
// codec, and the two must agree on every text.
TEST_F(TextTableTest, EveryEngineTableReadsBackThroughTheEngineCodec) {
  int tables = 0;
  // Only the direct subfolders of the source directory are searched for a texts.txt, not deeper
  // levels.
  for (const fs::directory_entry& folder : fs::directory_iterator(test_support::SourceDir())) {
    const fs::path table = folder.path() / "texts.txt";
    if (!fs::exists(table)) continue;
    ++tables;
    const Generated generated = Run(table);
    ASSERT_EQ(generated.status, 0) << table << generated.errors;
    const std::map<std::string, Constant> constants = Constants(generated.header);
    EXPECT_FALSE(constants.empty()) << table;
    for (const auto& [name, constant] : constants) {
      // The comment holds \n and \r as two-character escapes. These are turned back into control
      // characters before being compared with the decoded bytes.
      std::string readable = std::regex_replace(std::regex_replace(constant.comment, std::regex("\\\\n"), "\n"),
                                                std::regex("\\\\r"), "\r");
      // The engine's strict CP932 decoder must give exactly the UTF-8 text written in the comment.
      EXPECT_EQ(platform::Cp932ToUtf8Strict(constant.bytes), readable) << table << ": " << name;
    }
  }
  // At least one table must be found, so a source directory with no tables cannot pass with
  // nothing checked.
  EXPECT_GT(tables, 0);
}

}  // namespace
