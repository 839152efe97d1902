// A private folder for one fuzzing process, made under the system's temporary
// directory, entered as the game folder and removed with all it holds at exit.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace fuzz_support {

// Makes and enters the folder on the first call; later calls do nothing.
// libFuzzer writes its artifacts relative to the current directory, so runs
// that keep them pass an absolute -artifact_prefix (scripts/test.sh does).
inline void EnterPrivateFolder() {
  static std::string folder;
  if (!folder.empty()) return;
  std::string pattern = (std::filesystem::temp_directory_path() / "ombrel-fuzz-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) std::abort();
  folder = pattern;
  std::filesystem::current_path(folder);
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::current_path(std::filesystem::temp_directory_path(), ignored);
    std::filesystem::remove_all(folder, ignored);
  });
}

}  // namespace fuzz_support
