/* An effect plug-in for the type-99 tests. Every call writes what it received
   to "effect_call.txt" in the game folder: "left top right bottom|parameters|
   ms|pointers". Parameters "paint:W:H:RRGGBB" also fill the whole displayed
   picture (W x H) with that colour and show it through OmbrRefreshWindow. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "platform/ombrel_plugin_abi.h"

/* Weak, so the plug-in also loads into programs that do not export them. */
extern void OmbrRefreshWindow(void) __attribute__((weak));
extern int OmbrDoEvents(void) __attribute__((weak));

static void Paint(unsigned char* bits, const char* spec) {
  int width = 0, height = 0;
  unsigned int rgb = 0;
  if (sscanf(spec, "%d:%d:%x", &width, &height, &rgb) != 3 || width <= 0 || height <= 0) return;
  int stride = (width * 3 + 3) & ~3;
  for (int y = 0; y < height; ++y) {
    unsigned char* p = bits + (size_t)y * stride;
    for (int x = 0; x < width; ++x, p += 3) {
      p[0] = rgb & 255;
      p[1] = (rgb >> 8) & 255;
      p[2] = (rgb >> 16) & 255;
    }
  }
  if (OmbrRefreshWindow) OmbrRefreshWindow();
  if (OmbrDoEvents) OmbrDoEvents();
}

void Effect(OmbrelHDC window, OmbrelHDC destination, OmbrelHDC source, unsigned char* destinationBits,
            unsigned char* sourceBits, OmbrelRect* rect, const char* parameters, int durationMs) {
  int distinct = window && destination && source && window != destination && destination != source &&
                 window != source && destinationBits && sourceBits && destinationBits != sourceBits;
  FILE* file = fopen("effect_call.txt", "ab");
  if (file) {
    fprintf(file, "%d %d %d %d|%s|%d|%s\n", rect->left, rect->top, rect->right, rect->bottom, parameters, durationMs,
            distinct ? "distinct" : "shared");
    fclose(file);
  }
  if (strncmp(parameters, "paint:", 6) == 0) Paint(destinationBits, parameters + 6);
}
