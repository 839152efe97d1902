// The lookback store: commits, the page limit, tags and the page queries.
#include "textwindow/text_log.h"

#include <string>

#include <gtest/gtest.h>

namespace {

// Tests the lookback store by appending text a byte at a time with textLog.Append, committing
// pages with CommitTextLogPage and reading them back through GetLogPageText and GetTagLogText into
// fixed buffers. SetUp turns lookback on, sets a 16-page limit and clears the log, so each test
// starts from an empty global textLog.
void Write(const std::string& text) {
  for (char c : text) textLog.Append(c);
}

std::string Page(int n) {
  char buffer[kTextLogPageSize];
  return GetLogPageText(n, buffer) ? std::string(buffer) : "<none>";
}

std::string Tag(int n) {
  char buffer[kTextLogTagSize];
  return GetTagLogText(n, buffer) ? std::string(buffer) : "<none>";
}

class TextLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    textLog.lookbackOn = 1;
    textLog.maxLookbackPages = 16;
    ClearTextLog();
  }
};

TEST_F(TextLogTest, PagesAreNumberedFromTheCurrentOneBackwards) {
  Write("one");
  SetTextLogTag("t1");
  CommitTextLogPage();
  Write("two");
  CommitTextLogPage();
  Write("now");
  EXPECT_EQ(Page(0), "now");
  EXPECT_EQ(Page(1), "two");
  EXPECT_EQ(Page(2), "one");
  EXPECT_EQ(Page(3), "one");  // beyond the stored pages: the oldest
  EXPECT_EQ(Page(-1), "<none>");
  EXPECT_EQ(Tag(2), "t1");
  EXPECT_EQ(Tag(1), "");
}

TEST_F(TextLogTest, EmptyRepeatedOrSwitchedOffCommitsStoreNothing) {
  CommitTextLogPage();
  EXPECT_EQ(textLog.pages.count, 0);
  Write("a");
  // The second commit follows no new text, so the count stays at one.
  CommitTextLogPage();
  CommitTextLogPage();
  EXPECT_EQ(textLog.pages.count, 1);
  textLog.lookbackOn = 0;
  // With lookback off the text still shows as page 0 but is not stored.
  Write("b");
  CommitTextLogPage();
  EXPECT_EQ(textLog.pages.count, 1);
  EXPECT_EQ(Page(0), "b");
}

TEST_F(TextLogTest, TheOldestPageGoesOnePerCommitBeyondTheLimit) {
  for (int k = 0; k < 17; ++k) {
    Write("p" + std::to_string(k));
    SetTextLogTag(("t" + std::to_string(k)).c_str());
    CommitTextLogPage();
  }
  EXPECT_EQ(textLog.pages.count, 16);
  // With 17 commits and a limit of 16, p0 is dropped: p16 is page 1 and p1 the oldest, page 16.
  EXPECT_EQ(Page(16), "p1");
  EXPECT_EQ(Tag(16), "t1");
  textLog.maxLookbackPages = 4;
  Write("x");
  CommitTextLogPage();
  EXPECT_EQ(textLog.pages.count, 16);  // lowering the limit drops one a commit
}

TEST_F(TextLogTest, APageKeepsItsFirst4999Bytes) {
  Write(std::string(6000, 'a'));
  EXPECT_EQ(Page(0).size(), 4999u);
}

}  // namespace
