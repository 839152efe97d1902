/* A font plug-in for the glyph type 3 tests: every glyph is a solid box two
   pixels inside its cell, in the colour asked for. Each call appends what it
   received to "font_call.txt" in the game folder: "hex of the character's
   bytes|width|height|red green blue|face". */
#include <stdio.h>
#include <string.h>

#include "platform/ombrel_plugin_abi.h"

int Font(const char* character, unsigned char* pixels, int width, int height, int red, int green, int blue,
         const char* face) {
  FILE* file = fopen("font_call.txt", "ab");
  if (file) {
    fprintf(file, "%02x%02x%s|%d|%d|%d %d %d|%s\n", (unsigned char)character[0], (unsigned char)character[1],
            character[2] == '\0' ? "" : "+", width, height, red, green, blue, face);
    fclose(file);
  }
  for (int y = 2; y < height - 2; ++y) {
    for (int x = 2; x < width - 2; ++x) {
      unsigned char* p = pixels + ((size_t)y * width + x) * OMBREL_FONT_PIXEL_BYTES;
      p[0] = 255;
      p[1] = (unsigned char)red;
      p[2] = (unsigned char)green;
      p[3] = (unsigned char)blue;
    }
  }
  return 0;
}
