// A temporary game folder for a test: files written into it, removed with it.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace test_support {

class GameFolder {
 public:
  GameFolder();
  ~GameFolder();
  GameFolder(const GameFolder&) = delete;
  GameFolder& operator=(const GameFolder&) = delete;

  const std::string& Path() const { return path_; }
  // `relative` uses '/' and is created with its folders.
  void Write(std::string_view relative, std::string_view bytes) const;
  std::string Read(std::string_view relative) const;
  bool Exists(std::string_view relative) const;
  std::string PathOf(std::string_view relative) const { return path_ + "/" + std::string(relative); }

 private:
  std::string path_;
};

// A game folder that is the current directory while it lives, as the engine
// plays a game from its folder.
class ScopedGameFolder : public GameFolder {
 public:
  ScopedGameFolder();
  ~ScopedGameFolder();
  std::filesystem::path path() const { return Path(); }

 private:
  std::filesystem::path previous_;
};

// Reads a whole host file (empty when missing).
std::string ReadHostFile(const std::string& path);

}  // namespace test_support
