/* A layer plug-in for the layer tests. Every call is appended to
   "layer_calls.txt" in the game folder. Draw fills the rectangle it is given
   with the layer's colour (from Initialize's "RRGGBB" parameters, later
   from Message "color:RRGGBB", which reports a change); Timer returns 1
   after Message "dirty", else 0. Message "long" fills the whole reply
   buffer without a terminator. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "platform/ombrel_plugin_abi.h"

static unsigned int colour = 0xFF00FF;
static int timerResult = 0;

static void Log(const char* line) {
  FILE* file = fopen("layer_calls.txt", "ab");
  if (!file) return;
  fprintf(file, "%s\n", line);
  fclose(file);
}

void Initialize(const char* parameters) {
  char line[300];
  snprintf(line, sizeof line, "Initialize %s", parameters);
  Log(line);
  if (parameters[0]) colour = (unsigned int)strtoul(parameters, NULL, 16);
}

void Finalize(void) { Log("Finalize"); }

int Timer(void) {
  Log(timerResult ? "Timer 1" : "Timer 0");
  return timerResult;
}

void Draw(unsigned char* bits, OmbrelRect* rect) {
  int width = 0, height = 0;
  OmbrGetWindowSize(&width, &height);
  int stride = (width * 3 + 3) & ~3;
  char line[100];
  snprintf(line, sizeof line, "Draw %d %d %d %d", rect->left, rect->top, rect->right, rect->bottom);
  Log(line);
  for (int y = rect->top; y < rect->bottom; ++y) {
    unsigned char* p = bits + (size_t)(height - 1 - y) * stride + (size_t)rect->left * 3;
    for (int x = rect->left; x < rect->right; ++x, p += 3) {
      p[0] = colour & 255;
      p[1] = (colour >> 8) & 255;
      p[2] = (colour >> 16) & 255;
    }
  }
}

int Message(const char* text, int* status, char* reply) {
  char line[300];
  snprintf(line, sizeof line, "Message %s", text);
  Log(line);
  *status = (int)strlen(text);
  if (strcmp(text, "long") == 0) {
    memset(reply, 'x', 256);
    return 0;
  }
  snprintf(reply, 256, "got %s", text);
  if (strncmp(text, "color:", 6) == 0) {
    colour = (unsigned int)strtoul(text + 6, NULL, 16);
    return 1;
  }
  if (strcmp(text, "dirty") == 0) timerResult = 1;
  return 0;
}
