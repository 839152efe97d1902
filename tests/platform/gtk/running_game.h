// The real program on a display, seen from outside as the X server shows it:
// a game started on a script, windows found by name, their geometry read
// with xwininfo and xprop, and screenshots of the root window.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/build_paths.h"
#include "tests/support/game_folder.h"
#include "tests/support/script_text.h"

namespace gtk_test {

using test_support::OmbrelPath;

inline std::string Capture(const std::string& command) {
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return output;
  char buffer[512];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  ::pclose(pipe);
  return output;
}

inline int Field(const std::string& info, const std::string& name) {
  size_t at = info.find(name);
  return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + name.size());
}

// The real program playing a script (UTF-8, written in Shift-JIS), ended when
// this goes out of scope. Its standard error goes to the game folder's
// "stderr.txt"; a runtime folder of its own holds its instance lock, so that
// games of tests run side by side do not refuse each other.
class RunningGame {
 public:
  explicit RunningGame(const std::string& script) {
    game_.Write("0.txt", test_support::ShiftJisScript(script));
    const std::string errors = game_.PathOf("stderr.txt");
    child_ = ::fork();
    if (child_ == 0) {
      if (std::freopen(errors.c_str(), "w", stderr) == nullptr) ::_exit(126);
      ::setenv("XDG_RUNTIME_DIR", runtime_.Path().c_str(), 1);
      ::execl(OmbrelPath().c_str(), OmbrelPath().c_str(), game_.Path().c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  ~RunningGame() {
    ::kill(child_, SIGKILL);
    ::waitpid(child_, nullptr, 0);
  }
  const test_support::GameFolder& Game() const { return game_; }
  std::string Errors() const { return game_.Read("stderr.txt"); }

 private:
  test_support::GameFolder game_;
  test_support::GameFolder runtime_;
  pid_t child_ = -1;
};

// xwininfo on the window of that name, polled every 100 ms until `done`.
template <typename Done>
std::string WindowInfo(const std::string& name, int attempts, Done done) {
  std::string info;
  for (int attempt = 0; attempt < attempts && !done(info); ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    info = Capture("xwininfo -name '" + name + "' 2>/dev/null");
  }
  return info;
}

// Waits up to ten seconds for the window to be on the screen.
inline std::string MappedWindowInfo(const std::string& name) {
  return WindowInfo(name, 100, [](const std::string& i) { return i.find("IsViewable") != std::string::npos; });
}

// Screen rectangles: right and bottom exclusive.
struct Box {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
};

// The client window of that name as xwininfo reports it.
inline Box ClientBox(const std::string& info) {
  const int x = Field(info, "Absolute upper-left X:"), y = Field(info, "Absolute upper-left Y:");
  return Box{x, y, x + Field(info, "Width:"), y + Field(info, "Height:")};
}

inline std::string WindowId(const std::string& info) {
  const size_t at = info.find("Window id: ");
  return at == std::string::npos ? "" : info.substr(at + 11, info.find(' ', at + 11) - at - 11);
}

// The frame the window manager put round the client window.
inline Box FrameBox(const std::string& info) {
  const std::string extents = Capture("xprop -id " + WindowId(info) + " _NET_FRAME_EXTENTS");
  int left = 0, right = 0, top = 0, bottom = 0;
  const size_t at = extents.find('=');
  if (at != std::string::npos) std::sscanf(extents.c_str() + at + 1, " %d, %d, %d, %d", &left, &right, &top, &bottom);
  const Box client = ClientBox(info);
  return Box{client.left - left, client.top - top, client.right + right, client.bottom + bottom};
}

struct Rgb {
  int r = 0, g = 0, b = 0;
  int DistanceTo(const Rgb& o) const { return std::abs(r - o.r) + std::abs(g - o.g) + std::abs(b - o.b); }
};

// The root window as ImageMagick's import takes it.
class Screenshot {
 public:
  explicit Screenshot(const test_support::GameFolder& scratch) {
    const std::string path = scratch.PathOf("root.ppm");
    if (std::system(("import -window root -depth 8 '" + path + "'").c_str()) != 0) return;
    const std::string bytes = scratch.Read("root.ppm");
    int width = 0, height = 0, maxValue = 0, consumed = 0;
    if (std::sscanf(bytes.c_str(), "P6 %d %d %d%n", &width, &height, &maxValue, &consumed) != 3 || maxValue != 255 ||
        bytes.size() < static_cast<size_t>(consumed) + 1 + static_cast<size_t>(width) * height * 3)
      return;
    pixels_.assign(bytes.begin() + consumed + 1, bytes.end());
    width_ = width;
    height_ = height;
  }
  bool Valid() const { return width_ > 0; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  Rgb At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return Rgb{};
    const size_t at = (static_cast<size_t>(y) * width_ + x) * 3;
    return Rgb{pixels_[at], pixels_[at + 1], pixels_[at + 2]};
  }

 private:
  int width_ = 0, height_ = 0;
  std::vector<unsigned char> pixels_;
};

inline bool HaveTools(std::initializer_list<const char*> tools) {
  for (const char* tool : tools)
    if (Capture(std::string("command -v ") + tool).empty()) return false;
  return true;
}

}  // namespace gtk_test
