// The blend product table and its builder.
// Built before the program entry by the global-objects file.
#include "graphics/multiply_table.h"

uint8_t multiplyTable[65536];

void BuildMultiplyTable() {
  for (int a = 0; a < 256; ++a) {
    for (int x = 0; x < 256; ++x) multiplyTable[a * 256 + x] = static_cast<uint8_t>(a * x / 255);
  }
}
