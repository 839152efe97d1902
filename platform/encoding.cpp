// Shift-JIS (CP932) <-> UTF-8 through iconv. CP932 rather than plain
// Shift_JIS: the full-width minus and wave dash exist only in CP932.
#include "platform/encoding.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <memory>
#include <mutex>
#include <utility>

namespace platform {
namespace {

class Converter {
 public:
  Converter(const char* to, const char* from) : handle_(iconv_open(to, from)) {}
  ~Converter() {
    if (handle_ != reinterpret_cast<iconv_t>(-1)) iconv_close(handle_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts all of `input`; an invalid sequence is skipped byte by byte with
  // `replacement` appended, or ends the conversion when strict.
  std::optional<std::string> Run(std::string_view input, std::string_view replacement, bool strict) {
    std::lock_guard guard(lock_);
    std::string out;
    if (handle_ == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    iconv(handle_, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(input.data());
    size_t inLeft = input.size();
    char buffer[1024];
    while (inLeft > 0) {
      char* outPtr = buffer;
      size_t outLeft = sizeof buffer;
      size_t r = iconv(handle_, &in, &inLeft, &outPtr, &outLeft);
      out.append(buffer, outPtr - buffer);
      if (r != static_cast<size_t>(-1)) continue;
      if (errno == E2BIG) continue;
      if (strict) return std::nullopt;
      // EILSEQ or EINVAL (truncated at the end): skip one byte.
      out.append(replacement);
      ++in;
      --inLeft;
      iconv(handle_, nullptr, nullptr, nullptr, nullptr);
    }
    char* outPtr = buffer;
    size_t outLeft = sizeof buffer;
    iconv(handle_, nullptr, nullptr, &outPtr, &outLeft);
    out.append(buffer, outPtr - buffer);
    return out;
  }

 private:
  iconv_t handle_;
  std::mutex lock_;
};

// Holds its value for the whole life of the process, through static
// destruction: files written at exit (the read marks) convert their names
// after the statics built before their first conversion are gone.
template <typename T>
union Lasting {
  template <typename... Args>
  explicit Lasting(Args&&... args) : value(std::forward<Args>(args)...) {}
  ~Lasting() {}
  T value;
};

Converter& ToUtf8() {
  static Lasting<Converter> c("UTF-8", "CP932");
  return c.value;
}

Converter& FromUtf8() {
  static Lasting<Converter> c("CP932", "UTF-8");
  return c.value;
}

bool IsAscii(std::string_view s) {
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

// The first code point of UTF-8 text holding exactly one character; 0 otherwise.
char32_t SingleCodePoint(std::string_view utf8) {
  if (utf8.empty()) return 0;
  auto byte = [&](size_t i) { return static_cast<unsigned char>(utf8[i]); };
  size_t length = byte(0) < 0x80 ? 1 : byte(0) < 0xE0 ? 2 : byte(0) < 0xF0 ? 3 : 4;
  if (utf8.size() != length) return 0;
  if (length == 1) return byte(0);
  char32_t cp = byte(0) & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) cp = cp << 6 | (byte(i) & 0x3F);
  return cp;
}

// Every code of the 16-bit space converted once: the glyph path looks up a
// character per draw and cannot afford an iconv call each time.
std::array<char32_t, 0x10000> BuildCodePointTable() {
  std::array<char32_t, 0x10000> table{};
  for (unsigned code = 0; code < 0x100; ++code) {
    if (IsSjisLeadByte(static_cast<unsigned char>(code))) continue;
    char c = static_cast<char>(code);
    if (auto utf8 = ToUtf8().Run(std::string_view(&c, 1), "", true)) table[code] = SingleCodePoint(*utf8);
  }
  for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
    if (!IsSjisLeadByte(static_cast<unsigned char>(lead))) continue;
    for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
      if (trail == 0x7F) continue;
      char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      if (auto utf8 = ToUtf8().Run(std::string_view(pair, 2), "", true))
        table[lead << 8 | trail] = SingleCodePoint(*utf8);
    }
  }
  return table;
}

}  // namespace

char32_t Cp932CodePoint(uint16_t code) {
  static const auto table = std::make_unique<std::array<char32_t, 0x10000>>(BuildCodePointTable());
  return (*table)[code];
}

std::string Cp932ToUtf8(std::string_view sjis) {
  if (IsAscii(sjis)) return std::string(sjis);
  return ToUtf8().Run(sjis, "\xEF\xBF\xBD", false).value_or(std::string());
}

std::string Utf8ToCp932(std::string_view utf8) {
  if (IsAscii(utf8)) return std::string(utf8);
  return FromUtf8().Run(utf8, "?", false).value_or(std::string());
}

std::optional<std::string> Cp932ToUtf8Strict(std::string_view sjis) {
  if (IsAscii(sjis)) return std::string(sjis);
  return ToUtf8().Run(sjis, "", true);
}

std::optional<std::string> Utf8ToCp932Strict(std::string_view utf8) {
  if (IsAscii(utf8)) return std::string(utf8);
  return FromUtf8().Run(utf8, "", true);
}

}  // namespace platform
