// FindArchiveEntry through the archive index of 10,000 members, the lookup
// every image and sound load makes once archives are on.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "archive/archive_index.h"
#include "archive/archive_lookup.h"
#include "archive/archive_settings.h"
#include "tests/archive/archive_writer.h"

namespace {

// Alternates image and sound folders and extensions, adds a letter from i % 26 and the padded
// index, so i = 3 gives "image\d00003.bmp"; the index keeps every name unique.
std::string MemberName(int i) {
  char name[40];
  std::snprintf(name, sizeof name, "%s\\%c%05d.%s", i % 2 ? "image" : "sound", 'a' + i % 26, i, i % 2 ? "bmp" : "ogg");
  return name;
}

void BM_FindArchiveEntryIndexed10000(benchmark::State& state) {
  constexpr int kMembers = 10000;
  // The archive is written by relative name into a fresh temporary folder made current, and the
  // previous folder is restored afterwards.
  auto previous = std::filesystem::current_path();
  auto folder = std::filesystem::temp_directory_path() / "ombrel-lookup-bench";
  std::filesystem::create_directories(folder);
  std::filesystem::current_path(folder);
  std::vector<ArchiveMember> members;
  for (int i = 0; i < kMembers; ++i) members.push_back({MemberName(i), 0, "x"});
  WriteBytes("arc.oma", BuildArchive(members));
  // Clearing first makes the index hold only this archive's members.
  ClearArchiveIndex();
  BuildArchiveIndex();
  std::vector<std::string> requests;
  // Every seventh member, 1429 requests, cycled in turn; the odd step mixes images and sounds.
  for (int i = 0; i < kMembers; i += 7) requests.push_back(MemberName(i));
  size_t next = 0;
  ArchiveEntryLocation at;
  for (auto _ : state) {
    int32_t offset = FindArchiveEntry(requests[next], &at);
    benchmark::DoNotOptimize(offset);
    if (++next == requests.size()) next = 0;
  }
  // One item is one lookup.
  state.SetItemsProcessed(state.iterations());
  ClearArchiveIndex();
  std::filesystem::current_path(previous);
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_FindArchiveEntryIndexed10000);

}  // namespace
