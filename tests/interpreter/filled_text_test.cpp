// Texts filled from a pattern: at compile time and at run time alike, and
// with the bytes the operand errors have always had.
#include <gtest/gtest.h>

#include <string>

#include "interpreter/filled_text.h"
#include "interpreter/texts.h"

namespace {

// Patterns have static storage so that FilledText can take them as template arguments.
inline constexpr char kTwoPlaces[] = "%s:%s!";
inline constexpr char kNoPlace[] = "plain";
inline constexpr char kWord[] = "table";

// Each case fills the same pattern both at compile time and at run time and expects one result. A
// place with no argument keeps its %s, and an argument with no place is dropped.
TEST(FilledTextTest, FillsThePlacesInOrder) {
  struct Case {
    const char* filled;
    std::string atRunTime;
    const char* expected;
  } cases[] = {
      {FilledText<kTwoPlaces, "a", "bc">, FillText(kTwoPlaces, {"a", "bc"}), "a:bc!"},
      {FilledText<kTwoPlaces, "a", kWord>, FillText(kTwoPlaces, {"a", kWord}), "a:table!"},
      {FilledText<kTwoPlaces, "a">, FillText(kTwoPlaces, {"a"}), "a:%s!"},  // a place left over stays
      {FilledText<kNoPlace, "a">, FillText(kNoPlace, {"a"}), "plain"},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(c.filled, c.expected);
    EXPECT_EQ(c.atRunTime, c.expected);
  }
}

// The string literals are split before B because a hex escape would otherwise take B as one more
// hex digit.
TEST(FilledTextTest, OperandErrorsKeepTheirBytes) {
  EXPECT_STREQ((FilledText<kFirstOperandNumVar, "sub">),
               "sub\x82\xCC\x91\xE6\x88\xEA\x88\xF8\x90\x94\x82\xCD\x90\x94\x8E\x9A\x95\xCF\x90\x94\x82\xC5\x82\xB7\x81" "B");
  EXPECT_STREQ((FilledText<kNthOperandNumVar, "getspsize", kOrdinalTwoKana>),
               "getspsize\x82\xCC\x91\xE6\x83j\x88\xF8\x90\x94\x82\xCD\x90\x94\x8E\x9A\x95\xCF\x90\x94\x82\xC5\x82\xB7\x81" "B");
  EXPECT_EQ(FillText(kNthOperandNumVar, {"getsavetime", kOrdinalTwo}),
            "getsavetime\x82\xCC\x91\xE6\x93\xF1\x88\xF8\x90\x94\x82\xCD\x90\x94\x8E\x9A\x95\xCF\x90\x94\x82\xC5\x82\xB7\x81" "B");
}

}  // namespace
