// LoadScript: joins the numbered script files (or unscrambles the single
// file) into the script buffer and applies the first line's directives.
#include <cstdio>
#include <cstring>
#include <optional>

#include "core/engine_settings.h"
#include "core/main_window.h"
#include "interpreter/script_buffer.h"
#include "platform/files.h"
#include "platform/game_files.h"
#include "platform/window.h"

namespace {

constexpr const char* kZatScriptName = "omscript.zat";
constexpr const char* kDatScriptName = "omscript.dat";
constexpr int kScriptFileCount = 100;
// Stays in the last slot only for a scrambled script, since JoinNumberedFiles writes every slot.
constexpr int32_t kLastFileEndMarker = 16777215;
constexpr int32_t kMaxGlobalBorder = 4096;

struct ScreenMode {
  const char* word;  // compared over exactly eight bytes
  int32_t width;
  int32_t height;
};
// Only the first eight bytes are compared, so ";mode8000" also selects 800x600.
constexpr ScreenMode kScreenModes[] = {
    {";mode800", 800, 600},
    {";mode400", 400, 300},
    {";mode320", 320, 240},
};

bool StartsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

// C atoi's reading (blanks, sign, digits) without its overflow: the result
// saturates and is then clamped to the variable range.
int32_t ReadBorderNumber(const char* p) {
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  int64_t value = 0;
  while (*p >= '0' && *p <= '9' && value <= kMaxGlobalBorder) value = value * 10 + (*p++ - '0');
  if (negative) value = -value;
  if (value < 0) return 0;
  return value > kMaxGlobalBorder ? kMaxGlobalBorder : static_cast<int32_t>(value);
}

// Every byte is XORed with the key and an LF is put behind so the last line ends like a joined
// file; an unreadable file gives an empty text with no LF.
std::string Unscramble(const char* name, uint8_t key) {
  std::optional<std::string> bytes = platform::ReadGameFile(name, platform::GameFileKind::kScript);
  if (!bytes) return std::string();
  for (char& c : *bytes) c = static_cast<char>(static_cast<uint8_t>(c) ^ key);
  bytes->push_back('\n');
  return std::move(*bytes);
}

std::string JoinNumberedFiles() {
  std::string text;
  char name[16];
  // All 100 numbers are tried and a missing file adds nothing but its LF, so slot n holds the
  // offset of file n's LF; below 10, "0n.txt" is tried when "n.txt" is missing.
  for (int n = 0; n < kScriptFileCount; ++n) {
    std::snprintf(name, sizeof name, "%d.txt", n);
    std::optional<std::string> source = platform::ReadGameTextFile(name, platform::GameFileKind::kScript);
    if (!source && n < 10) {
      std::snprintf(name, sizeof name, "0%d.txt", n);
      source = platform::ReadGameTextFile(name, platform::GameFileKind::kScript);
    }
    if (source) text += *source;
    script.scriptFileEnd[n] = static_cast<int32_t>(text.size());
    text.push_back('\n');
  }
  return text;
}

}  // namespace

void LoadScript() {
  // Clears what a previous load set before the source is chosen.
  std::memset(script.scriptFileEnd, 0, sizeof script.scriptFileEnd);
  script.scriptFileEnd[kScriptFileCount - 1] = kLastFileEndMarker;
  script.scriptFromTextFiles = 0;
  script.scriptSingleFileName = nullptr;

  // A numbered first file outranks both scrambled files; of those, omscript.zat is taken before
  // omscript.dat.
  bool numberedZero = platform::FileExists("0.txt") || platform::FileExists("00.txt");
  if (!numberedZero && platform::FileExists(kZatScriptName)) {
    script.scriptSingleFileName = kZatScriptName;
    InstallScriptText(Unscramble(kZatScriptName, engine_settings::kScriptZatKey));
  } else if (!numberedZero && platform::FileExists(kDatScriptName)) {
    script.scriptSingleFileName = kDatScriptName;
    InstallScriptText(Unscramble(kDatScriptName, engine_settings::kScriptDatKey));
  } else {
    script.scriptFromTextFiles = 1;
    InstallScriptText(JoinNumberedFiles());
  }
  // Runs after the text is installed because the directives are read from the buffer's start.
  ApplyScriptFirstLine();
}

void ApplyScriptFirstLine() {
  for (const ScreenMode& mode : kScreenModes) {
    // strncmp stops at the NUL, so a script shorter than eight bytes simply matches no mode.
    if (std::strncmp(script.scriptBuffer, mode.word, 8) != 0) continue;
    screenWidth = mode.width;
    screenHeight = mode.height;
    // Before the main window exists only the size numbers change.
    if (mainWindow != nullptr && mainWindow->window != nullptr) {
      platform::SetClientSize(mainWindow->window, screenWidth, screenHeight);
    }
    break;
  }
  // ";value" must open the script; otherwise ",value" right after an eight-byte mode word counts
  // when the width is not 640 and 14 bytes exist: ";mode400,value300" gives 400x300 and border
  // 300.
  if (StartsWith(script.scriptBuffer, ";value")) {
    script.globalBorder = ReadBorderNumber(script.scriptBuffer + 6);
  } else if (screenWidth != 640 && script.scriptLength >= 14 &&
             std::strncmp(script.scriptBuffer + 8, ",value", 6) == 0) {
    script.globalBorder = ReadBorderNumber(script.scriptBuffer + 14);
  }
}
