// The README's worked example of a headless run works as written: its
// commands, run on its script and events, print "same" and leave the
// transcript the README shows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/build_paths.h"
#include "tests/support/game_folder.h"

namespace {

// The fenced block after the README's "headless example: NAME" mark.
std::string ExampleBlock(const std::string& readme, const std::string& name) {
  const std::string mark = "<!-- headless example: " + name + " -->\n```\n";
  const size_t start = readme.find(mark);
  if (start == std::string::npos) return "";
  const size_t from = start + mark.size();
  const size_t end = readme.find("```\n", from);
  return end == std::string::npos ? "" : readme.substr(from, end - from);
}

TEST(ReadmeExampleTest, TheWorkedExampleRunsAsWritten) {
  if (std::system("command -v iconv >/dev/null 2>&1") != 0) GTEST_SKIP() << "the example's commands need iconv";
  const std::string readme = test_support::ReadHostFile(test_support::SourceDir() + "/README.md");
  test_support::GameFolder work;
  for (const char* name : {"script.txt", "example.events", "commands", "run1.jsonl"}) {
    SCOPED_TRACE(name);
    ASSERT_FALSE(ExampleBlock(readme, name).empty());
  }
  work.Write("script.txt", ExampleBlock(readme, "script.txt"));
  work.Write("example.events", ExampleBlock(readme, "example.events"));
  work.Write("commands.sh", ExampleBlock(readme, "commands"));
  work.Write("runtime/.keep", "");  // the single-instance lock's folder, private to this test
  const std::string bin = std::filesystem::path(test_support::HeadlessPath()).parent_path().string();
  const std::string command = "cd '" + work.Path() + "' && XDG_RUNTIME_DIR='" + work.PathOf("runtime") + "' PATH='" +
                              bin + "':\"$PATH\" bash commands.sh > output.txt 2> errors.txt";
  EXPECT_EQ(std::system(command.c_str()), 0) << work.Read("errors.txt");
  EXPECT_EQ(work.Read("output.txt"), "same\n") << work.Read("errors.txt");
  EXPECT_EQ(work.Read("run1.jsonl"), ExampleBlock(readme, "run1.jsonl"));
  EXPECT_TRUE(work.Exists("first.bmp"));
}

}  // namespace
