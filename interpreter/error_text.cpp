// ComposeErrorText: walks the script up to the cursor for the file number,
// its line and the last three line feeds, and lays the text out.
#include "interpreter/error_text.h"

#include <cstdio>
#include <vector>

#include "platform/encoding.h"

namespace {

constexpr int kLastFileNumber = 99;

}  // namespace

std::string ComposeErrorText(const char* message, const ErrorLocationSource& source) {
  int file = 0;
  int32_t lineFeeds = 0;
  int32_t fileStartLineFeeds = 0;
  int32_t recentLineFeeds[3] = {0, 0, 0};  // oldest first
  for (int32_t j = 0; j < source.cursor; ++j) {
    if (file < kLastFileNumber && j > source.fileEnd[file]) {
      ++file;
      fileStartLineFeeds = lineFeeds;
    }
    if (source.script[j] == '\n') {
      ++lineFeeds;
      recentLineFeeds[0] = recentLineFeeds[1];
      recentLineFeeds[1] = recentLineFeeds[2];
      recentLineFeeds[2] = j;
    }
  }

  std::string text(message);
  text += "\n\n";
  char location[300];
  if (source.singleFileName != nullptr) {
    std::snprintf(location, sizeof location, "%s line:%d\n", source.singleFileName, lineFeeds + 1);
  } else {
    char name[16];
    std::snprintf(name, sizeof name, "%d.txt", file);
    const char* format = source.fileExists(name) ? "%d.txt line:%d\n" : "0%d.txt line:%d\n";
    std::snprintf(location, sizeof location, format, file, lineFeeds - fileStartLineFeeds + 1);
  }
  text += location;

  // The excerpt, with the offsets at which its characters start.
  std::string excerpt;
  std::vector<size_t> characterStarts;
  for (int32_t j = recentLineFeeds[0]; j < source.cursor; ++j) {
    unsigned char c = static_cast<unsigned char>(source.script[j]);
    characterStarts.push_back(excerpt.size());
    excerpt.push_back(static_cast<char>(c));
    if (platform::IsSjisLeadByte(c) && j + 1 < source.cursor) {
      excerpt.push_back(source.script[++j]);
    } else if (c == '\n') {
      characterStarts.push_back(excerpt.size());
      excerpt.push_back(j == recentLineFeeds[2] ? '>' : '|');
    }
  }
  size_t budget = text.size() < kMaxErrorTextLength ? kMaxErrorTextLength - text.size() : 0;
  size_t cut = excerpt.size();
  if (excerpt.size() <= budget) {
    cut = 0;
  } else {
    for (size_t start : characterStarts) {
      if (excerpt.size() - start <= budget) {
        cut = start;
        break;
      }
    }
  }
  text.append(excerpt, cut, std::string::npos);
  return text;
}
