// String and StringQueue: the never-null text, folding, comparison, and the
// queue's sentinel discipline.
#include "interpreter/string_queue.h"

#include <gtest/gtest.h>

#include <utility>

#include <string>

TEST(StringTest, NewAndNullAssignedStringsAreEmptyNotNull) {
  String s;
  ASSERT_NE(s.c_str(), nullptr);
  EXPECT_STREQ(s.c_str(), "");
  s.Assign("abc");
  s.Assign(nullptr);
  EXPECT_STREQ(s.c_str(), "");
}

TEST(StringTest, AssigningItsOwnTextOrATailOfItKeepsTheText) {
  String s("hello");
  s.Assign(s.c_str());
  EXPECT_STREQ(s.c_str(), "hello");
  s.Assign(s.c_str() + 2);
  EXPECT_STREQ(s.c_str(), "llo");
}

// Empty texts share one byte, so a block written through data() must be the
// text's own, even when the text was empty before.
TEST(StringTest, ReserveGivesAWritableBlockStartingEmpty) {
  for (const char* before : {"abc", ""}) {
    String s(before);
    const String bystander;
    s.Reserve(16);
    EXPECT_STREQ(s.c_str(), "");
    std::snprintf(s.data(), 16, "%s", "0123456789abcde");
    EXPECT_STREQ(s.c_str(), "0123456789abcde");
    EXPECT_STREQ(bystander.c_str(), "") << "after a text that was \"" << before << "\"";
  }
}

// A text keeps its block for values that fit, so every form of assignment
// must see the old bytes as gone: shorter, empty, its own tail, and appends
// that outgrow the block or take from the text itself.
TEST(StringTest, ReusedBlocksHoldExactlyTheLastValue) {
  String s("abcdefghij");
  s.Assign("xy");
  EXPECT_STREQ(s.c_str(), "xy");
  s.Assign("");
  EXPECT_TRUE(s.empty());
  EXPECT_STREQ(s.c_str(), "");
  s.Assign("0123456789", 4);
  EXPECT_STREQ(s.c_str(), "0123");
  s.Append(s.c_str() + 1, 3);
  EXPECT_STREQ(s.c_str(), "0123123");
  const std::string longer(100, 'z');
  s.Append(longer.data(), longer.size());
  EXPECT_EQ(std::string(s.c_str()), "0123123" + longer);
  s.Append(s.c_str(), 7);
  EXPECT_EQ(std::string(s.c_str()), "0123123" + longer + "0123123");
  String empty;
  empty.Append("", 0);
  EXPECT_TRUE(empty.empty());
  empty.LowerCase();
  EXPECT_EQ(empty.Compare(""), 0);
}

TEST(StringTest, LowerCaseFoldsOnlyAsciiLettersIncludingTrailBytes) {
  String s("AbC_09Z");
  s.LowerCase();
  EXPECT_STREQ(s.c_str(), "abc_09z");
  String sjis("\x83" "A");  // ア: trail byte 'A'
  sjis.LowerCase();
  EXPECT_STREQ(sjis.c_str(), "\x83" "a");
}

TEST(StringTest, CompareIsZeroOnlyForEqualBytesAndOrdersByFirstDifference) {
  String s("abc");
  EXPECT_EQ(s.Compare("abc"), 0);
  EXPECT_LT(s.Compare("abd"), 0);
  EXPECT_GT(s.Compare("ab"), 0);
  EXPECT_NE(s.Compare("abcd"), 0);
}

TEST(StringQueueTest, PushPopKeepsOrderAndAnEmptySentinel) {
  StringQueue q;
  EXPECT_EQ(q.Push("one"), 1);
  EXPECT_EQ(q.Push("two"), 2);
  EXPECT_EQ(q.Push("three"), 3);
  EXPECT_EQ(q.PopFront(), 2);
  EXPECT_EQ(q.count, 2);
  EXPECT_STREQ(q.head->item.c_str(), "two");
  EXPECT_STREQ(q.tail->item.c_str(), "");
  EXPECT_EQ(q.tail->next, nullptr);
  EXPECT_EQ(q.head->prev, nullptr);
  EXPECT_EQ(q.tail->prev->prev, q.head);
}

TEST(StringQueueTest, PoppingAnEmptyQueueChangesNothing) {
  StringQueue q;
  q.PopFront();
  EXPECT_EQ(q.count, 0);
  EXPECT_EQ(q.head, q.tail);
}

TEST(StringQueueTest, ClearThenPushStartsOver) {
  StringQueue q;
  q.Push("a");
  q.Push("b");
  q.Clear();
  EXPECT_EQ(q.count, 0);
  EXPECT_EQ(q.head, q.tail);
  EXPECT_EQ(q.Push("c"), 1);
  EXPECT_STREQ(q.head->item.c_str(), "c");
}

// A reset assigns a fresh queue; both queues stay usable afterwards.
TEST(StringQueueTest, AssigningAFreshQueueEmptiesItAndBothStayUsable) {
  StringQueue q;
  q.Push("a");
  q.Push("b");
  StringQueue fresh;
  q = std::move(fresh);
  EXPECT_EQ(q.count, 0);
  EXPECT_EQ(q.head, q.tail);
  EXPECT_EQ(q.Push("c"), 1);
  EXPECT_STREQ(q.head->item.c_str(), "c");
  StringQueue moved(std::move(q));
  EXPECT_EQ(moved.count, 1);
  EXPECT_STREQ(moved.head->item.c_str(), "c");
  EXPECT_EQ(q.count, 0);
  EXPECT_EQ(q.Push("d"), 1);
}

TEST(StringQueueTest, CheckCountComparesWithTheEntryCount) {
  StringQueue q;
  q.Push("a");
  q.Push("b");
  EXPECT_EQ(q.CheckCount(3), -1);
  EXPECT_EQ(q.CheckCount(2), 0);
  EXPECT_EQ(q.CheckCount(1), 0);
}
