// The BMP reader on arbitrary bytes: it must refuse or read them, never
// crash; what it reads is then drawn and written back out.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/main_window.h"
#include "graphics/bit_blt.h"
#include "graphics/dib.h"
#include "graphics/multiply_table.h"
#include "graphics/sprite.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Headers that claim huge pictures are legal but only cost time here.
  if (size >= 26) {
    int32_t width, height;
    std::memcpy(&width, data + 18, 4);
    std::memcpy(&height, data + 22, 4);
    const int64_t pixels = static_cast<int64_t>(width) * (height < 0 ? -static_cast<int64_t>(height) : height);
    if (pixels > 256 * 1024 || pixels < -256 * 1024) return 0;
  }
  static bool ready = [] {
    BuildMultiplyTable();
    screenWidth = 64;
    screenHeight = 64;
    return true;
  }();
  (void)ready;
  Sprite sprite;
  if (!sprite.dib.LoadBmpFromMemory(data, size)) return 0;
  sprite.AdoptLoadedDib();
  Sprite target;
  target.CreateSurface(64, 64, 24);
  BitBlt(target.dc, 0, 0, 64, 64, sprite.dc, 0, 0);
  for (int mode = 0; mode <= 4; ++mode) {
    sprite.transMode = mode;
    sprite.DrawSprite(&target, nullptr, -3, 5);
    sprite.DrawSpriteRotated(&target, 30, 30, 150, 70, 33, mode & 1);
    sprite.IsImageTransparentAt(1, 1);
  }
  const std::string again = sprite.dib.EncodeBmp();
  Dib reread;
  reread.LoadBmpFromMemory(reinterpret_cast<const uint8_t*>(again.data()), again.size());
  return 0;
}
