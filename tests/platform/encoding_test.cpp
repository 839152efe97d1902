// The CP932 codec: the characters only CP932 has, round trips, bad bytes.
#include <gtest/gtest.h>

#include "platform/encoding.h"

namespace {

TEST(EncodingTest, Cp932OnlyCharactersRoundTrip) {
  struct Case {
    const char* sjis;
    const char* utf8;
  } cases[] = {
      {"\x81\x7C", "\xEF\xBC\x8D"},                    // － full-width minus
      {"\x81\x60", "\xEF\xBD\x9E"},                    // ～ full-width tilde
      {"\x8F\x49\x97\xB9", "\xE7\xB5\x82\xE4\xBA\x86"},  // 終了
      {"abc", "abc"},
      {"\xB1", "\xEF\xBD\xB1"},  // half-width ｱ
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::Cp932ToUtf8(c.sjis), c.utf8);
    EXPECT_EQ(platform::Utf8ToCp932(c.utf8), c.sjis);
  }
}

TEST(EncodingTest, InvalidInputIsReplacedOrRefused) {
  EXPECT_EQ(platform::Cp932ToUtf8("a\x81"), "a\xEF\xBF\xBD");
  EXPECT_FALSE(platform::Cp932ToUtf8Strict("a\x81").has_value());
  EXPECT_FALSE(platform::Utf8ToCp932Strict("\xF0\x9F\x98\x80").has_value());  // no emoji in CP932
  EXPECT_EQ(platform::Utf8ToCp932("x\xF0\x9F\x98\x80y").front(), 'x');
}

}  // namespace
