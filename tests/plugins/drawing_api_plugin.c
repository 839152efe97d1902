/* A general plug-in that drives the engine's exported drawing API. Its
   parameters are steps separated by ';', run in order; each logs one line
   to "api_calls.txt" in the game folder:
     size  window  dcs  font  events  refresh  clear  bg
     fill:R:G:B  bg2:X:Y:XS:YS:A  sp:N:CELL:ALPHA:X:Y  sp2:N:CELL:ALPHA:X:Y:XS:YS:A
     render:N:CELL:X:Y:ALPHA  bltsp:D:N  bltbg:D (D: w window, d display, s next)
     data:N  dib:SPEC (the rest of the step)  dibzero  oma:NAME
   The exports are linked strongly: the plug-in only loads into a program
   that exports every one of them. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "platform/ombrel_plugin_abi.h"

static FILE* logFile;
static OmbrelHWND givenWindow;

static OmbrelHDC Handle(char which) {
  if (which == 'd') return OmbrGetDestDC();
  if (which == 's') return OmbrGetSrcDC();
  return (OmbrelHDC)OmbrGetWindow();
}

static void Dib(const char* spec) {
  DibInfo info = {1, 1, 1, NULL};
  AllocDIB(&info, spec);
  int stride = (info.width * 3 + 3) & ~3;
  fprintf(logFile, "dib %d %d %d", info.width, info.height, info.paletteEntries);
  if (info.bits && info.paletteEntries == 0) {
    /* The top-left pixel (the last row in memory) and the bottom-left one. */
    const unsigned char* top = info.bits + (size_t)(info.height - 1) * stride;
    fprintf(logFile, " top %02x%02x%02x bottom %02x%02x%02x", top[2], top[1], top[0], info.bits[2], info.bits[1],
            info.bits[0]);
  }
  FreeDIB(&info);
  fprintf(logFile, " %s\n", info.bits == NULL ? "freed" : "kept");
}

static void Step(const char* step) {
  int v[8] = {0};
  if (strcmp(step, "size") == 0) {
    int w = -1, h = -1;
    OmbrGetWindowSize(&w, &h);
    fprintf(logFile, "size %d %d\n", w, h);
  } else if (strcmp(step, "window") == 0) {
    fprintf(logFile, "window %s\n", OmbrGetWindow() != NULL && OmbrGetWindow() == givenWindow ? "same" : "other");
  } else if (strcmp(step, "dcs") == 0) {
    OmbrelHDC d = OmbrGetDestDC(), s = OmbrGetSrcDC();
    fprintf(logFile, "dcs %s\n", d && s && d != s ? "distinct" : "shared");
  } else if (strcmp(step, "font") == 0) {
    char name[256];
    int index = -7;
    memset(name, 'x', sizeof name);
    OmbrGetFontType(name, &index);
    fprintf(logFile, "font [%s] %d\n", name, index);
  } else if (strcmp(step, "events") == 0) {
    fprintf(logFile, "events %d\n", OmbrDoEvents());
  } else if (strcmp(step, "refresh") == 0) {
    OmbrRefreshWindow();
    fprintf(logFile, "refresh\n");
  } else if (strcmp(step, "clear") == 0) {
    DrawClear();
    fprintf(logFile, "clear\n");
  } else if (strcmp(step, "bg") == 0) {
    DrawBG();
    fprintf(logFile, "bg\n");
  } else if (sscanf(step, "fill:%d:%d:%d", &v[0], &v[1], &v[2]) == 3) {
    DrawFill(v[0], v[1], v[2]);
    fprintf(logFile, "fill\n");
  } else if (sscanf(step, "bg2:%d:%d:%d:%d:%d", &v[0], &v[1], &v[2], &v[3], &v[4]) == 5) {
    DrawBG2(v[0], v[1], v[2], v[3], v[4]);
    fprintf(logFile, "bg2\n");
  } else if (sscanf(step, "sp2:%d:%d:%d:%d:%d:%d:%d:%d", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7]) ==
             8) {
    DrawSP2(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
    fprintf(logFile, "sp2\n");
  } else if (sscanf(step, "sp:%d:%d:%d:%d:%d", &v[0], &v[1], &v[2], &v[3], &v[4]) == 5) {
    DrawSP(v[0], v[1], v[2], v[3], v[4]);
    fprintf(logFile, "sp\n");
  } else if (sscanf(step, "render:%d:%d:%d:%d:%d", &v[0], &v[1], &v[2], &v[3], &v[4]) == 5) {
    RenderSprite(v[0], v[1], v[2], v[3], v[4]);
    fprintf(logFile, "render\n");
  } else if (strncmp(step, "bltsp:", 6) == 0 && step[6] && step[7] == ':') {
    BltSpriteTo(Handle(step[6]), atoi(step + 8));
    fprintf(logFile, "bltsp\n");
  } else if (strncmp(step, "bltbg:", 6) == 0) {
    BltBGTo(Handle(step[6]));
    fprintf(logFile, "bltbg\n");
  } else if (sscanf(step, "data:%d", &v[0]) == 1) {
    int cw = -1, h = -1, n = -1;
    GetSpriteData(v[0], &cw, &h, &n);
    fprintf(logFile, "data %d %d %d\n", cw, h, n);
  } else if (strncmp(step, "dib:", 4) == 0) {
    Dib(step + 4);
  } else if (strcmp(step, "dibzero") == 0) {
    DibInfo zero = {0, 0, 0, NULL};
    FreeDIB(&zero);
    fprintf(logFile, "dibzero\n");
  } else if (strncmp(step, "oma:", 4) == 0) {
    char path[OMBREL_ARCHIVE_PATH_SIZE];
    int offset = 0, size = 0;
    fprintf(logFile, "oma %d\n", OMAGetFile(step + 4, path, &offset, &size));
  } else {
    fprintf(logFile, "unknown %s\n", step);
  }
}

int OmbrPlugInMain(OmbrelHINSTANCE instance, OmbrelHWND window, const char* parameters, int* status, char* text) {
  (void)instance;
  (void)status;
  (void)text;
  givenWindow = window;
  logFile = fopen("api_calls.txt", "ab");
  if (!logFile) return 0;
  char steps[1024];
  strncpy(steps, parameters, sizeof steps - 1);
  steps[sizeof steps - 1] = '\0';
  for (char* step = strtok(steps, ";"); step; step = strtok(NULL, ";")) Step(step);
  fclose(logFile);
  return 0;
}
