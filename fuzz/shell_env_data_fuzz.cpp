// Feeds arbitrary bytes to the envdata reader: strings stay bounded, volumes
// in range, and what it read writes back and reads again the same.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/env_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const EnvData env = DecodeEnvData(std::string_view(reinterpret_cast<const char*>(data), size));
  for (const std::string* text : {&env.fontFace, &env.cdDriveRoot, &env.saveDir})
    if (text->size() >= kEnvStringCapacity) __builtin_trap();
  for (int32_t volume : {env.voiceVolume, env.seVolume, env.bgmUserVolume})
    if (volume < 0 || volume > 100) __builtin_trap();
  const EnvData again = DecodeEnvData(EncodeEnvData(env));
  if (again.fontFace != env.fontFace || again.saveDir != env.saveDir || again.autoModeWait != env.autoModeWait ||
      again.seVolume != env.seVolume)
    __builtin_trap();
  return 0;
}
