// Composition of the error box's text: the message, the script location and
// an excerpt of the lines up to the cursor.
#pragma once

#include <cstdint>
#include <string>

// Longest text the box shows (the shared message buffer, less its NUL).
inline constexpr size_t kMaxErrorTextLength = 1999;

struct ErrorLocationSource {
  const char* script;          // the script buffer
  int32_t cursor;              // scriptPos
  const int32_t* fileEnd;      // scriptFileEnd
  const char* singleFileName;  // the scrambled file, or null for numbered files
  bool (*fileExists)(const char* name);
};

// Where `cursor` stands in the loaded script: the numbered file it falls in
// (by the file ends), the line feeds before it in all and in that file, and
// the offsets of the last three of them (oldest first; 0 where fewer).
struct ScriptLocation {
  int file = 0;
  int32_t lineFeeds = 0;
  int32_t fileStartLineFeeds = 0;
  int32_t recentLineFeeds[3] = {0, 0, 0};
  int32_t LineInFile() const { return lineFeeds - fileStartLineFeeds + 1; }
};
ScriptLocation LocateInScript(const char* script, int32_t cursor, const int32_t* fileEnd);

// "message\n\n" + "N.txt line:L\n" (or "0N.txt", or the scrambled file's
// name) + the excerpt: every line feed followed by '|', the last one before
// the cursor by '>'. A long excerpt loses its front at a character boundary.
std::string ComposeErrorText(const char* message, const ErrorLocationSource& source);

// ComposeErrorText over the loaded script at scriptPos: the error path's text.
std::string ComposeScriptErrorText(const char* message);
