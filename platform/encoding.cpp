// Shift-JIS (CP932) <-> UTF-8 through iconv. CP932 rather than plain
// Shift_JIS: the full-width minus and wave dash exist only in CP932.
#include "platform/encoding.h"

#include <iconv.h>

#include <cerrno>
#include <mutex>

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

Converter& ToUtf8() {
  static Converter c("UTF-8", "CP932");
  return c;
}

Converter& FromUtf8() {
  static Converter c("CP932", "UTF-8");
  return c;
}

bool IsAscii(std::string_view s) {
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

}  // namespace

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
