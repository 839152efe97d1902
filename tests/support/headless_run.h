// Runs ombrel-headless on a game folder in a child process and collects what a
// player would see or keep: the exit status, the message boxes, the picture.
#include <cstdint>
#include <string>
#include <vector>

#pragma once

namespace test_support {

struct MessageBoxRecord {
  std::string caption;  // UTF-8
  std::string text;     // UTF-8
  std::string buttons;  // "ok", "yesno" or "okcancel"
  std::string answer;   // "ok", "cancel", "yes" or "no"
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
  Bitmap screenshot;  // empty when none was written
  std::string output;  // standard error and output of the run
};

struct HeadlessOptions {
  std::string events;            // contents of the events file (empty: none)
  long maxMs = -1;               // --max-ms when >= 0
  bool screenshot = true;
  std::vector<std::string> extraArguments;
  std::string lockDir;  // empty: a private one for this run
};

HeadlessResult RunHeadless(const std::string& gameFolder, const HeadlessOptions& options);

// Parses the transcript format: one JSON object a line.
std::vector<MessageBoxRecord> ParseTranscript(const std::string& text);
// Reads a 24-bit BMP (as the headless screenshot writes it).
Bitmap ReadBmp24(const std::string& bytes);

}  // namespace test_support
