// ombrel-headless: the engine on the headless backend, for tests and for game
// authors' regression runs. Scripted input at virtual times, a screenshot and
// a transcript of message boxes; exit status 0 (normal end), 1 (script
// error), 2 (usage), 3 (time limit, virtual or real).
#include <cstdio>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <string>

#include "app/program_entry.h"
#include "core/main_window.h"
#include "interpreter/variables.h"
#include "platform/encoding.h"
#include "platform/files.h"
#include "platform/headless/headless_audio.h"
#include "platform/headless/headless_config.h"
#include "platform/headless/real_time_limit.h"
#include "platform/menu.h"
#include "platform/process.h"
#include "platform/startup.h"
#include "platform/window.h"

namespace {

// Usage prints this on stderr and exits with 2. --help prints it on stdout and returns 0.
constexpr const char* kUsage =
    "usage: ombrel-headless [--game DIR] [--events FILE] [--screenshot FILE.bmp] [--transcript FILE.jsonl]\n"
    "                       [--max-ms N] [--max-real-ms N] [--realtime] [--lock-dir DIR] [--temp-dir DIR]\n"
    "                       [--screen-bpp N] [--fail-fullscreen N] [--clock-start MS] [--dump-variables FILE]\n"
    "                       [--local-time YYYY-MM-DDTHH:MM:SS] [--dump-menu FILE]\n"
    "                       [--audio-out FILE.wav] [--no-audio-device]\n";

// Every numeric variable that is not 0 as "%N=value" and every string
// variable that is not empty as "$N=text" (UTF-8), one a line.
void DumpVariables(const std::string& path) {
  FILE* out = std::fopen(path.c_str(), "w");
  // A path that cannot be opened produces no file and no message.
  if (!out) return;
  // "%%" prints a literal percent sign, so variable 5 holding 12 is written as "%5=12". Variables
  // at 0 are left out.
  for (int i = 0; i < kVariableCount; ++i)
    if (numVars[i] != 0) std::fprintf(out, "%%%d=%d\n", i, numVars[i]);
  for (int i = 0; i < kVariableCount; ++i)
    if (!strVars[i].empty()) std::fprintf(out, "$%d=%s\n", i, platform::Cp932ToUtf8(strVars[i].c_str()).c_str());
  std::fclose(out);
}

// The main window's menu bar at exit, as platform::DumpMenu writes it.
void DumpMenuBar(const std::string& path) {
  FILE* out = std::fopen(path.c_str(), "w");
  if (!out) return;
  // There may be no main window at exit, so a null handle is passed on in that case.
  platform::WindowHandle window = mainWindow ? mainWindow->window : nullptr;
  std::fputs(platform::DumpMenu(platform::GetMenu(window)).c_str(), out);
  std::fclose(out);
}

// With an empty reason only the usage text is printed. The process always ends with status 2.
[[noreturn]] void Usage(const std::string& why) {
  if (!why.empty()) std::fprintf(stderr, "ombrel-headless: %s\n", why.c_str());
  std::fputs(kUsage, stderr);
  std::exit(2);
}

uint64_t Number(const char* option, const char* text) {
  char* end = nullptr;
  errno = 0;
  unsigned long long v = std::strtoull(text, &end, 10);
  // This rejects empty text and trailing characters ("10ms"). It also rejects values that overflow
  // (errno set) and a leading '-', which strtoull would otherwise accept and wrap around.
  if (!*text || *end || errno != 0 || text[0] == '-') Usage(std::string(option) + " needs a whole number");
  return v;
}

std::string AbsolutePath(const std::string& path) {
  // A relative path is resolved against the current directory at parse time. Run in /tmp,
  // "shot.bmp" becomes "/tmp/shot.bmp". If getcwd fails, the path is returned unchanged.
  if (path.empty() || path[0] == '/') return path;
  char cwd[4096];
  if (!::getcwd(cwd, sizeof cwd)) return path;
  return std::string(cwd) + "/" + path;
}

}  // namespace

int main(int argc, char** argv) {
  platform::headless::Config config;
  std::string audioOut;
  bool noAudioDevice = false;
  // When no --game is given, the game is the folder the program was started from.
  std::string game = platform::FolderOfStartPath(argv[0]);
  for (int i = 1; i < argc; ++i) {
    std::string option = argv[i];
    // The value is the following argument, and taking it moves `i` past it. A missing value ends
    // the run through Usage.
    auto value = [&]() -> const char* {
      if (i + 1 >= argc) Usage(option + " needs a value");
      return argv[++i];
    };
    if (option == "--game") {
      game = value();
    } else if (option == "--events") {
      std::string path = value();
      FILE* f = std::fopen(path.c_str(), "rb");
      if (!f) Usage("cannot read events file " + path);
      std::string text;
      char buffer[4096];
      size_t n;
      while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
      std::fclose(f);
      std::string error;
      // The whole file is read in binary and parsed at once. A parse error ends the run with the
      // parser's message.
      auto events = platform::headless::ParseEvents(text, &error);
      if (!events) Usage(error);
      for (auto& e : *events)
        if (e.kind == platform::headless::ScriptedEvent::Kind::Shot) e.text = AbsolutePath(e.text);
      config.events = std::move(*events);
    } else if (option == "--screenshot") {
      config.screenshotPath = AbsolutePath(value());
    } else if (option == "--transcript") {
      config.transcriptPath = AbsolutePath(value());
    } else if (option == "--max-ms") {
      config.maxMs = Number("--max-ms", value());
    } else if (option == "--max-real-ms") {
      config.maxRealMs = Number("--max-real-ms", value());
      // 0 is refused here because later on 0 means "not given" and is replaced by the default.
      if (config.maxRealMs == 0) Usage("--max-real-ms needs a whole number above 0");
    } else if (option == "--realtime") {
      config.realtime = true;
    } else if (option == "--lock-dir") {
      platform::SetInstanceLockDirectory(AbsolutePath(value()));
    } else if (option == "--temp-dir") {
      platform::SetTempRoot(AbsolutePath(value()));
    } else if (option == "--screen-bpp") {
      config.screenBitsPerPixel = static_cast<int>(Number("--screen-bpp", value()));
    } else if (option == "--fail-fullscreen") {
      config.fullscreenFailures = static_cast<int>(Number("--fail-fullscreen", value()));
    } else if (option == "--clock-start") {
      config.clockStartMs = static_cast<uint32_t>(Number("--clock-start", value()));
    } else if (option == "--local-time") {
      config.localTimeAtStart = platform::headless::ParseLocalDateTime(value());
      if (!config.localTimeAtStart) Usage("--local-time needs YYYY-MM-DDTHH:MM:SS");
    } else if (option == "--dump-variables") {
      std::string path = AbsolutePath(value());
      // The dump is taken by an exit hook, so it shows the variables as they stand when the engine
      // exits.
      platform::AddExitHook([path](int) { DumpVariables(path); });
    } else if (option == "--dump-menu") {
      std::string path = AbsolutePath(value());
      platform::AddExitHook([path](int) { DumpMenuBar(path); });
    } else if (option == "--audio-out") {
      audioOut = AbsolutePath(value());
    } else if (option == "--no-audio-device") {
      noAudioDevice = true;
    } else if (option == "--help" || option == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else {
      Usage("unknown option " + option);
    }
  }
  // This is the only place the default real-time limit is filled in.
  if (config.maxRealMs == 0) config.maxRealMs = platform::headless::kDefaultMaxRealMs;
  platform::headless::Configure(config);
  platform::headless::StartRealTimeLimit(config.maxRealMs);
  // The clock start is passed in milliseconds × 1000. The 64-bit multiply keeps --clock-start
  // 5000000 from overflowing 32 bits.
  platform::headless::ConfigureAudio(audioOut, noAudioDevice, config.clockStartMs * 1000ull);
  platform::SetGameFolder(game);
  // The engine entry is called with no instance and an empty command line. Its return value
  // becomes the exit status.
  return WinMain(nullptr, "", platform::SW_SHOWNORMAL);
}
