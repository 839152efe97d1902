// Fuzzes the mapping of script file names onto the game folder: any bytes as
// a name must give a path inside the folder or nothing, never a crash.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/files.h"

namespace {

// A small game folder with mixed-case, nested and Shift-JIS-derived names.
void MakeFolder() {
  static bool made = false;
  if (made) return;
  made = true;
  char pattern[] = "/tmp/ombrel-path-fuzz-XXXXXX";
  if (!::mkdtemp(pattern)) std::abort();
  std::filesystem::current_path(pattern);
  std::filesystem::create_directories("Voice/Sub");
  std::filesystem::create_directories("\xE7\x94\xBB\xE5\x83\x8F");
  std::ofstream("Voice/Sub/A.wav") << "a";
  std::ofstream("arc.OMA") << "b";
  std::ofstream("\xE7\x94\xBB\xE5\x83\x8F/\xE8\xA1\xA8.bmp") << "c";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MakeFolder();
  std::string name(reinterpret_cast<const char*>(data), size);
  auto found = platform::ResolveExistingFile(name);
  if (found && found->front() == '/') std::abort();  // always relative to the game folder
  auto target = platform::ResolvePathForWriting(name);
  (void)target;
  platform::ResolveExistingDirectory(name);
  return 0;
}
