// Runs ombrel-headless on a game folder in a child process and collects what a
// player would see or keep: the exit status, the message boxes, the picture.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace test_support {

struct MessageBoxRecord {
  std::string caption;  // UTF-8
  std::string text;     // UTF-8
  std::string buttons;  // "ok", "yesno" or "okcancel"
  std::string answer;   // "ok", "cancel", "yes" or "no"
  long atMs = -1;       // the virtual time the line was written
};

// A stop of the text window for the player: "click" or "page", and the page
// shown so far (UTF-8); a "timed" wait and how long it lasted; or the end of a
// button wait ("button") and its result; or a choice ("select") and the index
// taken in `result`.
struct WaitRecord {
  std::string kind;
  std::string text;
  long ms = -1;    // how long a timed wait lasted
  int result = 0;
  long atMs = -1;  // the virtual time the line was written
};

struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // BGR, top-down, no padding
  // Blue, green, red of a pixel counted from the top-left.
  uint32_t RgbAt(int x, int y) const;
};

struct HeadlessResult {
  int exitStatus = -1;
  std::vector<MessageBoxRecord> boxes;
  std::vector<WaitRecord> waits;
  Bitmap screenshot;  // empty when none was written
  std::string output;  // standard error and output of the run
  long peakRssKb = -1;  // the run's peak resident memory (as the kernel counts it)
  long msFromSignalToExit = -1;  // real ms, when a signal was sent
  // Variables at exit that are not 0 or empty: "%5" -> "12", "$3" -> "text" (UTF-8).
  std::map<std::string, std::string> variables;
  std::string Variable(const std::string& name) const {
    auto it = variables.find(name);
    return it == variables.end() ? (name[0] == '%' ? "0" : "") : it->second;
  }
};

struct HeadlessOptions {
  std::string events;            // contents of the events file (empty: none)
  long maxMs = -1;               // --max-ms when >= 0
  bool screenshot = true;
  std::vector<std::string> extraArguments;
  // A program the run goes through, with its arguments (e.g. strace and
  // its options); the engine's command line follows them. Empty: none.
  std::vector<std::string> wrapper;
  std::string lockDir;  // empty: a private one for this run
  std::string tempDir;  // --temp-dir; empty: a private one removed after the run
  // Limits of the child process in bytes (-1: none), as `ulimit -f` and
  // `ulimit -v` set them; a write past the file-size limit fails (EFBIG).
  long long fileSizeLimit = -1;
  long long addressSpaceLimit = -1;
  // Real seconds after which a run that hangs is killed (SIGALRM, exit
  // status 142); 0: no limit.
  unsigned realSecondsLimit = 0;
  // Once the game folder holds the file `signalOnFile` (the script wrote it),
  // and `signalDelayMs` real ms later, the run gets `signal`, as a player's
  // kill or Ctrl+C sends it.
  std::string signalOnFile;
  int signal = 0;
  unsigned signalDelayMs = 0;
};

HeadlessResult RunHeadless(const std::string& gameFolder, const HeadlessOptions& options);

// Parses the transcript format: one JSON object a line.
std::vector<MessageBoxRecord> ParseTranscript(const std::string& text);
// The same, with the text window's waits apart from the boxes.
void ParseTranscript(const std::string& text, std::vector<MessageBoxRecord>* boxes, std::vector<WaitRecord>* waits);
// Reads a 24-bit BMP (as the headless screenshot writes it).
Bitmap ReadBmp24(const std::string& bytes);

}  // namespace test_support
