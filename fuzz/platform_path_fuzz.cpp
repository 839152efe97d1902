// Fuzzes the mapping of script file names onto the game folder: any bytes as
// a name must give a path inside the folder or nothing, never a crash nor a
// path that climbs out of it.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz/private_folder.h"
#include "platform/files.h"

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
}

// A host path the mapping gives is relative and never climbs: no ".."
// component (the folder holds no links that could lead out).
bool InsideGameFolder(const std::string& path) {
  if (path.empty() || path.front() == '/') return false;
  for (const auto& part : std::filesystem::path(path))
    if (part == "..") return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MakeFolder();
  std::string name(reinterpret_cast<const char*>(data), size);
  for (const auto& path : {platform::ResolveExistingFile(name), platform::ResolvePathForWriting(name),
                           platform::ResolveExistingDirectory(name)}) {
    if (path && !InsideGameFolder(*path)) std::abort();
  }
  return 0;
}
