// ReadSoundFile: script names go through the platform's name mapping, host
// paths are opened as they are.
#include "media/sound_files.h"

#include <cstdio>

#include "platform/files.h"

std::optional<std::string> ReadSoundFile(const std::string& path, bool hostPath) {
  if (!hostPath) return platform::ReadFileBinary(path);
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return std::nullopt;
  std::string bytes;
  char chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.append(chunk, n);
  std::fclose(f);
  return bytes;
}
