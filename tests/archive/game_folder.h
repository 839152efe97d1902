// Test fixture: a fresh folder made the current directory for one test, as
// the engine plays a game from its folder; removed afterwards.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

class ScopedGameFolder {
 public:
  ScopedGameFolder() : previous_(std::filesystem::current_path()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "ombrel-arc-XXXXXX").string();
    char* made = ::mkdtemp(pattern.data());
    path_ = made ? made : pattern;
    std::filesystem::current_path(path_);
  }
  ~ScopedGameFolder() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path previous_;
  std::filesystem::path path_;
};
