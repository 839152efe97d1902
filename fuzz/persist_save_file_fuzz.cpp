// Feeds arbitrary bytes to the save-file reader as a slot file: a damaged
// file is refused, any other reads (short parts as 0 and ""), and what was
// read writes back without a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "persist/load_game.h"
#include "persist/save_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte picks the script's shape: the border and one array.
  SaveBlockShape shape;
  shape.globalBorder = (data[0] & 0x0F) * 20;
  if (data[0] & 0x10) shape.arrayCounts = {3, 1};
  static LoadedSave loaded;
  loaded = LoadedSave{};
  loaded.state.sound.voiceOnBgmChannel = (data[0] >> 5) & 1;
  std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  if (!DecodeSaveFile(std::move(bytes), shape, 5000, loaded)) return 0;
  if (loaded.state.callStack.size() > 1000) __builtin_trap();
  SaveStream again;
  SerializeGameState(again, loaded.state, shape);
  return 0;
}
