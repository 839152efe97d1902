// The joined script text in memory, the one script cursor every reader moves,
// and the loader that builds it from the game folder.
#pragma once

#include <cstdint>
#include <string>

// The script text and the one cursor every reader moves.
struct ScriptState {
  char* scriptBuffer = nullptr;     // Shift-JIS bytes; always NUL-terminated
  int32_t scriptLength = 0;         // bytes before the terminating NUL
  int32_t scriptPos = 0;            // offset of the next byte to read
  int32_t scriptFileEnd[100] = {};  // per file number: offset of the LF after its text
  int32_t scriptFromTextFiles = 0;  // 1: numbered files; 0: the scrambled single file
  // The scrambled file the script came from ("omscript.zat"/"omscript.dat"),
  // or null when it came from numbered files.
  const char* scriptSingleFileName = nullptr;
  int32_t globalBorder = 200;  // first global variable number
  // Changes whenever something that caches per script position could be
  // misled: a new script text, a rebuilt label table, an emptied name log.
  // It only ever grows, so a cache entry of an earlier text never matches.
  uint32_t scriptCacheEpoch = 1;
};

extern ScriptState script;

// Reads the script sources of the current folder and applies the first line.
void LoadScript();
// Makes `text` the script (a NUL is added); the cursor goes to 0.
void InstallScriptText(std::string text);
// Applies the first-line directives (screen size, global border).
void ApplyScriptFirstLine();

inline unsigned char ScriptByte(int32_t offset) { return static_cast<unsigned char>(script.scriptBuffer[offset]); }
inline unsigned char CurrentScriptByte() { return static_cast<unsigned char>(script.scriptBuffer[script.scriptPos]); }

// Cursor readers; each returns the byte where it stops, not consumed.
inline int SkipBlanks() {  // spaces and tabs
  while (CurrentScriptByte() == ' ' || CurrentScriptByte() == '\t') ++script.scriptPos;
  return CurrentScriptByte();
}
int PeekNextNonBlank();  // spaces, tabs and line feeds
[[noreturn]] void ReportMissingComma();
inline int ExpectComma() {  // blanks, a required ',', blanks
  if (SkipBlanks() != ',') ReportMissingComma();
  ++script.scriptPos;
  return SkipBlanks();
}
// Reads a lower-cased name ([a-z_][a-z0-9_]*, at most 254 bytes) into
// `name` (256 bytes), then skips the blanks behind it.
int ReadCommandName(char* name);

// The six hexadecimal digits at `digits` as 0xRRGGBB.
int32_t ParseHtmlColor(const char* digits);

// Save files record a position as (line feeds before it, colons from it back
// to the line start); the second turns such a pair back into scriptPos.
void GetScriptLineAndColon(int32_t offset, int32_t* lines, int32_t* colons);
void SeekScriptLineAndColon(int32_t lines, int32_t colons);
