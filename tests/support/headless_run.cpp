// Child-process runs of ombrel-headless. Each run gets its own lock and
// temporary folders, so tests may run in parallel.
#include "tests/support/headless_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "tests/support/game_folder.h"
#include "tests/support/build_paths.h"

namespace test_support {
namespace {

// Per-run folder for the transcript, variable dump, screenshot, events and output; removed when
// the run ends.
std::string MakeTempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "ombrel-run-XXXXXX").string();
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!::mkdtemp(buffer.data())) std::abort();
  return buffer.data();
}

void AppendUtf8(std::string& out, unsigned code) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

// Reads a JSON string starting at the opening quote.
std::string ReadJsonString(const std::string& s, size_t* pos) {
  std::string out;
  size_t i = *pos + 1;
  while (i < s.size() && s[i] != '"') {
    if (s[i] == '\\' && i + 1 < s.size()) {
      char e = s[++i];
      switch (e) {
        case 'n': out.push_back('\n'); break;
        case 'r': out.push_back('\r'); break;
        case 't': out.push_back('\t'); break;
        // Reads the next four hex digits; with the ++i below, i ends past them.
        case 'u': AppendUtf8(out, static_cast<unsigned>(std::stoul(s.substr(i + 1, 4), nullptr, 16))); i += 4; break;
        // Other escapes, a quote or backslash among them, yield the escaped character itself.
        default: out.push_back(e);
      }
      ++i;
    } else {
      out.push_back(s[i++]);
    }
  }
  *pos = i + 1;
  return out;
}

}  // namespace

// Pixels are stored blue first, so the result reads 0xRRGGBB: bytes 10 20 30 give 0x302010. x and
// y must lie inside the bitmap.
uint32_t Bitmap::RgbAt(int x, int y) const {
  size_t i = (static_cast<size_t>(y) * width + x) * 3;
  return (static_cast<uint32_t>(pixels[i + 2]) << 16) | (static_cast<uint32_t>(pixels[i + 1]) << 8) | pixels[i];
}

std::vector<MessageBoxRecord> ParseTranscript(const std::string& text) {
  std::vector<MessageBoxRecord> boxes;
  std::vector<WaitRecord> ignored;
  ParseTranscript(text, &boxes, &ignored);
  return boxes;
}

// Scans each nonempty line key by key: a quoted key, a colon, then a number or a quoted string;
// unknown keys are passed over.
void ParseTranscript(const std::string& text, std::vector<MessageBoxRecord>* boxes, std::vector<WaitRecord>* waits) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    if (line.empty()) continue;
    MessageBoxRecord box;
    WaitRecord wait;
    size_t pos = 0;
    while ((pos = line.find('"', pos)) != std::string::npos) {
      std::string key = ReadJsonString(line, &pos);
      const size_t colon = line.find(':', pos);
      const size_t number = line.find_first_not_of(' ', colon + 1);
      // Skips to the array's closing bracket, as its quoted items would otherwise be read as keys.
      if (key == "items" && colon != std::string::npos) {  // a choice's texts: read apart by the tests
        pos = line.find(']', colon);
        if (pos == std::string::npos) break;
        continue;
      }
      // A value not starting with a quote is taken as a number; true, false or null land here and
      // read as 0.
      if (colon != std::string::npos && number != std::string::npos && line[number] != '"') {
        if (key == "chosen") wait.result = std::atoi(line.c_str() + number);
        // A timed wait's "ms" is its length and "at_ms" its time; elsewhere "ms" is the time.
        const long value = std::strtol(line.c_str() + number, nullptr, 10);
        // Order matters: "ms" is a wait's length only if "wait":"timed" came earlier in the line;
        // otherwise it sets both records' time.
        if (key == "ms" && wait.kind == "timed") wait.ms = value;
        else if (key == "ms" || key == "at_ms") wait.atMs = box.atMs = value;
        if (key == "result") wait.result = std::atoi(line.c_str() + number);
        pos = number;
        continue;
      }
      pos = line.find('"', colon);
      if (pos == std::string::npos) break;
      std::string value = ReadJsonString(line, &pos);
      // Outside the chain below, so a "text" value is kept in both records, whichever the line
      // becomes.
      if (key == "wait") wait.kind = value;
      if (key == "caption") box.caption = value;
      else if (key == "text") box.text = wait.text = value;
      else if (key == "buttons") box.buttons = value;
      else if (key == "answer") box.answer = value;
    }
    // A line naming a wait kind is a wait; any other, even one without a caption, is a box.
    if (!wait.kind.empty()) waits->push_back(wait);
    else boxes->push_back(box);
  }
}

// Takes the little-endian pixel offset, width and height at header bytes 10, 18 and 22; no "BM",
// under 54 bytes, a non-positive size (top-down files included) or rows past the end give an empty
// bitmap.
Bitmap ReadBmp24(const std::string& bytes) {
  Bitmap bmp;
  if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M') return bmp;
  auto u32 = [&](size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) |
           (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 8) |
           (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3])) << 24);
  };
  uint32_t offset = u32(10);
  int width = static_cast<int>(u32(18));
  int height = static_cast<int>(u32(22));
  // Rows are padded to four bytes: width 5 needs 15 bytes, a stride of 16.
  size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
  if (width <= 0 || height <= 0 || offset + stride * height > bytes.size()) return bmp;
  bmp.width = width;
  bmp.height = height;
  bmp.pixels.resize(static_cast<size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    // The bottom row is stored first, so row y from the top is stored row height-1-y.
    const char* row = bytes.data() + offset + stride * (height - 1 - y);
    std::copy(row, row + width * 3, bmp.pixels.begin() + static_cast<ptrdiff_t>(y) * width * 3);
  }
  return bmp;
}

// Builds the command line from the options, runs it in a forked child with its output and limits
// set, waits, then reads each file the run left and deletes the work folder.
HeadlessResult RunHeadless(const std::string& gameFolder, const HeadlessOptions& options) {
  std::string work = MakeTempDir();
  std::vector<std::string> args = {HeadlessPath(), "--game", gameFolder, "--transcript", work + "/boxes.jsonl",
                                   "--temp-dir", options.tempDir.empty() ? work : options.tempDir};
  args.push_back("--dump-variables");
  args.push_back(work + "/variables.txt");
  args.push_back("--lock-dir");
  args.push_back(options.lockDir.empty() ? work + "/lock" : options.lockDir);
  if (options.screenshot) {
    args.push_back("--screenshot");
    args.push_back(work + "/screen.bmp");
  }
  if (!options.events.empty()) {
    std::ofstream(work + "/events.txt", std::ios::binary) << options.events;
    args.push_back("--events");
    args.push_back(work + "/events.txt");
  }
  if (options.maxMs >= 0) {
    args.push_back("--max-ms");
    args.push_back(std::to_string(options.maxMs));
  }
  for (const auto& a : options.extraArguments) args.push_back(a);

  std::vector<std::string> command = options.wrapper;
  command.insert(command.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : command) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The leak checker of sanitised builds cannot work under a tracer, and a
  // traced run checks what the tracer sees, so it runs without it.
  std::vector<std::string> environment;
  std::string asanOptions = "ASAN_OPTIONS=";
  // The environment passes unchanged except ASAN_OPTIONS, which is rebuilt: "halt_on_error=1"
  // under a wrapper becomes "halt_on_error=1:detect_leaks=0"; unwrapped, the trailing colon is
  // dropped; unset and unwrapped, none is passed.
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::strncmp(*e, "ASAN_OPTIONS=", 13) == 0) asanOptions = std::string(*e) + ":";
    else environment.push_back(*e);
  }
  if (!options.wrapper.empty()) asanOptions += "detect_leaks=0";
  if (asanOptions.back() == ':') asanOptions.pop_back();
  if (asanOptions != "ASAN_OPTIONS=") environment.push_back(asanOptions);
  std::vector<char*> envp;
  for (auto& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);

  HeadlessResult result;
  std::string outputPath = work + "/output.txt";
  pid_t pid = ::fork();
  if (pid == 0) {
    // Standard output and error share one file, so result.output holds both in the order written.
    int fd = ::open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(fd, 1);
    ::dup2(fd, 2);
    if (options.fileSizeLimit >= 0) {
      struct rlimit limit = {static_cast<rlim_t>(options.fileSizeLimit), static_cast<rlim_t>(options.fileSizeLimit)};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (options.addressSpaceLimit >= 0) {
      struct rlimit limit = {static_cast<rlim_t>(options.addressSpaceLimit),
                             static_cast<rlim_t>(options.addressSpaceLimit)};
      ::setrlimit(RLIMIT_AS, &limit);
    }
    // SIGALRM's default action ends the child, reported below as 128 + 14 = 142.
    if (options.realSecondsLimit > 0) ::alarm(options.realSecondsLimit);  // kept across execv
    ::execvpe(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  int status = 0;
  // Polls every 10 ms so the trigger file, looked for in the game folder, can be watched while the
  // child runs.
  if (options.signal != 0) {
    const std::string trigger = gameFolder + "/" + options.signalOnFile;
    bool sent = false;
    std::chrono::steady_clock::time_point seen, signalled;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
      const auto now = std::chrono::steady_clock::now();
      if (seen == std::chrono::steady_clock::time_point() && std::filesystem::exists(trigger)) seen = now;
      if (!sent && seen != std::chrono::steady_clock::time_point() &&
          now - seen >= std::chrono::milliseconds(options.signalDelayMs)) {
        // A failed kill leaves sent false, so the next poll tries again.
        sent = ::kill(pid, options.signal) == 0;
        signalled = now;
      }
      ::usleep(10000);
    }
    // Measured until a poll noticed the exit, so up to about 10 ms long.
    if (sent) {
      result.msFromSignalToExit = static_cast<long>(
          std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - signalled).count());
    }
  } else {
    // Only this branch fills peakRssKb, from wait4's ru_maxrss; a signalled run keeps -1.
    struct rusage usage {};
    if (::wait4(pid, &status, 0, &usage) == pid) result.peakRssKb = usage.ru_maxrss;
  }
  // A child ended by a signal reports 128 plus its number, as a shell does: SIGKILL (9) gives 137.
  result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  // Files the run did not write read as empty: no boxes or waits, an empty bitmap.
  ParseTranscript(ReadHostFile(work + "/boxes.jsonl"), &result.boxes, &result.waits);
  result.screenshot = ReadBmp24(ReadHostFile(work + "/screen.bmp"));
  result.output = ReadHostFile(outputPath);
  std::string variables = ReadHostFile(work + "/variables.txt");
  size_t start = 0;
  // Each line splits at its first '=', so values may hold '='; lines without one are skipped, and
  // a repeated name keeps its last value.
  while (start < variables.size()) {
    size_t end = variables.find('\n', start);
    if (end == std::string::npos) end = variables.size();
    std::string line = variables.substr(start, end - start);
    size_t eq = line.find('=');
    if (eq != std::string::npos) result.variables[line.substr(0, eq)] = line.substr(eq + 1);
    start = end + 1;
  }
  std::error_code ignored;
  std::filesystem::remove_all(work, ignored);
  return result;
}

}  // namespace test_support
