// Test fixture maker: writes engine archives (and the plain extractor
// archives) byte by byte from the file format, independently of the reader.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

struct ArchiveMember {
  std::string name;  // stored as given: backslashes, any case
  uint8_t kind = 0;  // 0 stored, 1 SPB, 2 LZSS
  std::string data;  // the stored bytes
  int64_t originalSize = -1;  // -1: the length of data
};

inline void PutBigEndian(std::string& out, uint64_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// The whole file: `lead` filler bytes, then count, data start, directory, data.
inline std::string BuildArchive(const std::vector<ArchiveMember>& members, int lead = 0) {
  std::string directory;
  std::string data;
  for (const ArchiveMember& m : members) {
    directory += m.name;
    directory.push_back('\0');
    directory.push_back(static_cast<char>(m.kind));
    PutBigEndian(directory, data.size(), 4);
    PutBigEndian(directory, m.data.size(), 4);
    PutBigEndian(directory, static_cast<uint64_t>(m.originalSize < 0 ? m.data.size() : m.originalSize), 4);
    data += m.data;
  }
  std::string file(static_cast<size_t>(lead), '\xEE');
  PutBigEndian(file, members.size(), 2);
  PutBigEndian(file, 6 + directory.size(), 4);
  return file + directory + data;
}

// A plain extractor archive: no lead, data start counted from the file start.
inline std::string BuildPlainArchive(const std::vector<std::pair<std::string, std::string>>& members) {
  std::string directory;
  std::string data;
  for (const auto& [name, bytes] : members) {
    directory += name;
    directory.push_back('\0');
    PutBigEndian(directory, data.size(), 4);
    PutBigEndian(directory, bytes.size(), 4);
    data += bytes;
  }
  std::string file;
  PutBigEndian(file, members.size(), 2);
  PutBigEndian(file, 6 + directory.size(), 4);
  return file + directory + data;
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}
