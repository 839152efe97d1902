// Temporary game folders under the system temporary directory.
#include "tests/support/game_folder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace test_support {

// mkdtemp needs a writable, NUL-terminated copy of the pattern, whose XXXXXX it replaces as it
// creates the folder; a failure aborts the test process.
GameFolder::GameFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "ombrel-test-XXXXXX").string();
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!::mkdtemp(buffer.data())) std::abort();
  path_ = buffer.data();
}

// The error_code overload keeps the destructor from throwing; a folder that cannot be removed
// stays behind.
GameFolder::~GameFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void GameFolder::Write(std::string_view relative, std::string_view bytes) const {
  std::filesystem::path p = std::filesystem::path(path_) / std::string(relative);
  std::filesystem::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string GameFolder::Read(std::string_view relative) const { return ReadHostFile(PathOf(relative)); }

bool GameFolder::Exists(std::string_view relative) const { return std::filesystem::exists(PathOf(relative)); }

// The previous directory is taken in the initializer, before the body moves into the folder the
// base constructor already made.
ScopedGameFolder::ScopedGameFolder() : previous_(std::filesystem::current_path()) {
  std::filesystem::current_path(Path());
}

ScopedGameFolder::~ScopedGameFolder() {
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
}

// A file that cannot be opened leaves nothing to copy, so the result is an empty string rather
// than an error.
std::string ReadHostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace test_support
