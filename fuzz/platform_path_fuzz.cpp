// Fuzzes the mapping of script file names onto the game folder: any bytes as
// a name must give a path inside the folder or nothing, never a crash nor a
// path that climbs out of it, through links too, by either resolver.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz/private_folder.h"
#include "platform/files.h"
#include "platform/open_beneath.h"

namespace {

// A small game folder with mixed-case, nested and Shift-JIS-derived names.
void MakeFolder() {
  static bool made = false;
  if (made) return;
  made = true;
  fuzz_support::EnterPrivateFolder();
  std::filesystem::create_directories("Voice/Sub");
  std::filesystem::create_directories("\xE7\x94\xBB\xE5\x83\x8F");
  std::ofstream("Voice/Sub/A.wav") << "a";
  std::ofstream("arc.OMA") << "b";
  std::ofstream("\xE7\x94\xBB\xE5\x83\x8F/\xE8\xA1\xA8.bmp") << "c";
  // Links a game may ship: out of the folder, and within it.
  std::filesystem::create_symlink("..", "Up");
  std::filesystem::create_symlink("/etc/passwd", "passwd.txt");
  std::filesystem::create_symlink("Voice/Sub", "In");
  std::filesystem::create_symlink("In/../../Up", "Around");
}

// A host path the mapping gives is relative, never climbs (no ".."
// component) and, its links resolved, still lies in the folder.
bool InsideGameFolder(const std::string& path) {
  if (path.empty() || path.front() == '/') return false;
  for (const auto& part : std::filesystem::path(path))
    if (part == "..") return false;
  static const std::string folder = std::filesystem::current_path().string() + "/";
  std::error_code error;
  std::string resolved = std::filesystem::weakly_canonical(std::filesystem::absolute(path), error).string();
  return !error && resolved.compare(0, folder.size(), folder) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MakeFolder();
  std::string name(reinterpret_cast<const char*>(data), size);
  for (bool walk : {false, true}) {
    platform::ForceBeneathWalk(walk);
    for (const auto& path : {platform::ResolveExistingFile(name), platform::ResolvePathForWriting(name),
                             platform::ResolveExistingDirectory(name)}) {
      if (path && !InsideGameFolder(*path)) std::abort();
    }
  }
  return 0;
}
