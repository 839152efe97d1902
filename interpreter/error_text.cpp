// ComposeErrorText: walks the script up to the cursor for the file number,
// its line and the last three line feeds, and lays the text out.
#include "interpreter/error_text.h"

#include <cstdio>
#include <vector>

#include "interpreter/script_buffer.h"
#include "platform/encoding.h"
#include "platform/files.h"

namespace {

// Highest file index the walk reaches: fileEnd is read only at indices 0 to 99, and every byte
// past fileEnd[99] still counts as file 99.
constexpr int kLastFileNumber = 99;

}  // namespace

ScriptLocation LocateInScript(const char* script, int32_t cursor, const int32_t* fileEnd) {
  ScriptLocation at;
  for (int32_t j = 0; j < cursor; ++j) {
    // A byte belongs to the file whose end offset it does not pass, so the byte at fileEnd[n] is
    // still file n. With fileEnd {10, 20} and cursor 15, the file becomes 1 at j = 11.
    if (at.file < kLastFileNumber && j > fileEnd[at.file]) {
      ++at.file;
      // Line feeds before the file's first byte, so LineInFile counts from there. With 5 before it
      // and 2 after it, lineFeeds is 7 and the line is 7 - 5 + 1 = 3.
      at.fileStartLineFeeds = at.lineFeeds;
    }
    if (script[j] == '\n') {
      ++at.lineFeeds;
      // Shifts the window so that index 2 is always the newest line feed seen before the cursor.
      at.recentLineFeeds[0] = at.recentLineFeeds[1];
      at.recentLineFeeds[1] = at.recentLineFeeds[2];
      at.recentLineFeeds[2] = j;
    }
  }
  return at;
}

std::string ComposeErrorText(const char* message, const ErrorLocationSource& source) {
  const ScriptLocation at = LocateInScript(source.script, source.cursor, source.fileEnd);
  const int file = at.file;
  const int32_t lineFeeds = at.lineFeeds;
  const int32_t* recentLineFeeds = at.recentLineFeeds;

  std::string text(message);
  text += "\n\n";
  char location[300];
  if (source.singleFileName != nullptr) {
    // One file holds the whole script, so the line counts every line feed in the buffer.
    std::snprintf(location, sizeof location, "%s line:%d\n", source.singleFileName, lineFeeds + 1);
  } else {
    char name[16];
    std::snprintf(name, sizeof name, "%d.txt", file);
    // When "N.txt" is not on disk, the name is shown with a leading zero: file 5 gives "05.txt".
    const char* format = source.fileExists(name) ? "%d.txt line:%d\n" : "0%d.txt line:%d\n";
    std::snprintf(location, sizeof location, format, file, at.LineInFile());
  }
  text += location;

  // The excerpt, with the offsets at which its characters start.
  std::string excerpt;
  std::vector<size_t> characterStarts;
  // The excerpt starts at the third line feed back (offset 0 when there are fewer than three) and
  // includes it. Every line feed gets a marker after it.
  for (int32_t j = recentLineFeeds[0]; j < source.cursor; ++j) {
    unsigned char c = static_cast<unsigned char>(source.script[j]);
    characterStarts.push_back(excerpt.size());
    excerpt.push_back(static_cast<char>(c));
    // A lead byte takes its trail byte into the same character, so no cut can split the pair. The
    // trail byte is taken only if it lies before the cursor.
    if (platform::IsSjisLeadByte(c) && j + 1 < source.cursor) {
      excerpt.push_back(source.script[++j]);
    } else if (c == '\n') {
      // The marker is a character of its own, so a cut may fall just before it.
      characterStarts.push_back(excerpt.size());
      excerpt.push_back(j == recentLineFeeds[2] ? '>' : '|');
    }
  }
  // Room left for the excerpt; 0 when the message and location already fill the box.
  size_t budget = text.size() < kMaxErrorTextLength ? kMaxErrorTextLength - text.size() : 0;
  size_t cut = excerpt.size();
  if (excerpt.size() <= budget) {
    cut = 0;
  } else {
    // Keeps the longest tail that fits: with an excerpt of 50 bytes and a budget of 20, the first
    // start at or past 30. If no start fits, cut stays at the end and no excerpt is shown.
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

std::string ComposeScriptErrorText(const char* message) {
  // Clamps the cursor into 0..scriptLength, so the walk never reads outside the buffer.
  int32_t cursor = scriptPos < 0 ? 0 : (scriptPos > scriptLength ? scriptLength : scriptPos);
  ErrorLocationSource source{scriptBuffer, cursor, scriptFileEnd, scriptFromTextFiles ? nullptr : scriptSingleFileName,
                             [](const char* name) { return platform::FileExists(name); }};
  return ComposeErrorText(message, source);
}
