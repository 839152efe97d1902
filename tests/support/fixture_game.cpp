// Fixture games: each file of the folder is translated into what a shipped
// game holds (Shift-JIS scripts, binary archives) as it is copied.
#include "tests/support/fixture_game.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "tests/support/script_text.h"
#include "tests/support/build_paths.h"

namespace test_support {

// Reads hex digits two at a time, the first as the high nibble: "4a 0F" gives the bytes 0x4A and
// 0x0F. Any other character is skipped, so a pair may straddle a blank ("4 a" is also 0x4A), and
// letters a to f outside a comment always count as digits.
std::string BytesFromHexDump(std::string_view dump) {
  std::string bytes;
  int high = -1;
  for (size_t i = 0; i < dump.size(); ++i) {
    const char c = dump[i];
    // Skips to the newline; the loop's own increment then steps past it.
    if (c == '#') {
      while (i < dump.size() && dump[i] != '\n') ++i;
      continue;
    }
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) continue;
    if (high < 0) {
      high = digit;
    } else {
      bytes.push_back(static_cast<char>(high << 4 | digit));
      high = -1;
    }
  }
  if (high >= 0) std::abort();  // an odd digit count is a broken fixture
  return bytes;
}

// Aborts when the fixture folder is missing; each regular file is translated by its extension as
// it is written, and Write creates the folders it needs.
std::string CopyFixtureGame(std::string_view fixture, const GameFolder& folder, std::string_view into) {
  const std::filesystem::path source = std::filesystem::path(SourceDir()) / "tests" / std::string(fixture);
  if (!std::filesystem::is_directory(source)) std::abort();
  const std::string prefix = into.empty() ? std::string() : std::string(into) + "/";
  for (const auto& entry : std::filesystem::recursive_directory_iterator(source)) {
    if (!entry.is_regular_file()) continue;
    std::string relative = std::filesystem::relative(entry.path(), source).generic_string();
    const std::string bytes = ReadHostFile(entry.path().string());
    const std::string extension = entry.path().extension().string();
    if (extension == ".txt") {
      folder.Write(prefix + relative, ShiftJisScript(bytes));
    } else if (extension == ".hex") {
      // Drops the four characters of ".hex": "data/arc.bin.hex" is written as "data/arc.bin".
      folder.Write(prefix + relative.substr(0, relative.size() - 4), BytesFromHexDump(bytes));
    } else {
      folder.Write(prefix + relative, bytes);
    }
  }
  return into.empty() ? folder.Path() : folder.PathOf(into);
}

// Unlike fixtures, every file, scripts included, is copied byte for byte.
void CopyDemoGame(const GameFolder& folder) {
  const std::filesystem::path demo = std::filesystem::path(SourceDir()) / "demo";
  for (const auto& entry : std::filesystem::recursive_directory_iterator(demo)) {
    if (!entry.is_regular_file()) continue;
    folder.Write(entry.path().lexically_relative(demo).string(), ReadHostFile(entry.path().string()));
  }
}

// In each non-comment line holding " shot ", everything after it becomes `shots` plus the old file
// name: "500 shot out/a.bmp" with "/tmp/s" gives "500 shot /tmp/s/a.bmp". Every line is ended with
// '\n', a last one that had none included.
std::string DemoEventsWithShotsIn(const std::string& shots) {
  std::istringstream in(ReadHostFile(SourceDir() + "/demo/play.events"));
  std::string out, line;
  while (std::getline(in, line)) {
    const size_t shot = line.find(" shot ");
    if (!line.empty() && line[0] != '#' && shot != std::string::npos)
      line = line.substr(0, shot + 6) + shots + "/" + std::filesystem::path(line.substr(shot + 6)).filename().string();
    out += line + "\n";
  }
  return out;
}

}  // namespace test_support
