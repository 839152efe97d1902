// Movie files on arbitrary bytes through the player's open, sound decode,
// picture decode and scaling: nothing may crash or hang, whatever the
// container says about its sizes, rates and time stamps.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz/private_folder.h"
#include "platform/movie_player.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::EnterPrivateFolder();
  const std::string path = "movie.bin";
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  platform::movie::ProbeMovie(std::fopen(path.c_str(), "rb"), 16);
  std::string error;
  if (auto player = platform::movie::MoviePlayer::Open(std::fopen(path.c_str(), "rb"), &error)) {
    player->SeekTo0();
    player->GetEvent(0);
  }
  return 0;
}
