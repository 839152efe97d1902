// Texts made from one pattern of the tables ("%sの第一引数は数字変数です。")
// with each %s filled in, at compile time or, for a word known only when the
// text is shown, at run time.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace filled_text {

// A word given as a template argument: a literal or a table constant.
template <size_t N>
struct Word {
  char text[N];
  consteval Word(const char (&word)[N]) { std::copy_n(word, N, text); }
};

// Writes `pattern` with its %s places replaced in order into `out` (when not
// null) and returns the length written.
constexpr size_t Fill(std::string_view pattern, std::initializer_list<std::string_view> words, char* out) {
  size_t length = 0;
  const std::string_view* word = words.begin();
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 's' && word != words.end()) {
      if (out) std::copy(word->begin(), word->end(), out + length);
      length += word->size();
      ++word;
      ++i;
    } else {
      if (out) out[length] = pattern[i];
      ++length;
    }
  }
  return length;
}

template <const auto& kPattern, Word... kWords>
constexpr auto MakeFilled() {
  constexpr std::string_view pattern(kPattern, sizeof kPattern - 1);
  constexpr size_t length = Fill(pattern, {std::string_view(kWords.text, sizeof kWords.text - 1)...}, nullptr);
  std::array<char, length + 1> text{};
  Fill(pattern, {std::string_view(kWords.text, sizeof kWords.text - 1)...}, text.data());
  return text;
}

template <const auto& kPattern, Word... kWords>
inline constexpr auto kFilled = MakeFilled<kPattern, kWords...>();

}  // namespace filled_text

// The pattern with its %s places filled, as one constant string.
template <const auto& kPattern, filled_text::Word... kWords>
inline constexpr const char* FilledText = filled_text::kFilled<kPattern, kWords...>.data();

// The same at run time.
inline std::string FillText(std::string_view pattern, std::initializer_list<std::string_view> words) {
  std::string text(filled_text::Fill(pattern, words, nullptr), '\0');
  filled_text::Fill(pattern, words, text.data());
  return text;
}
