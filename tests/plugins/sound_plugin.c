/* A sound-decoder plug-in for the soundpressplgin tests: its files are WAVE
   files behind 4 bytes "SND!", and expand writes the WAVE part out. */
#include <stdio.h>
#include <string.h>

int expand(const char* source, const char* destination) {
  FILE* in = fopen(source, "rb");
  if (in == NULL) return 0;
  char head[4];
  if (fread(head, 1, 4, in) != 4 || memcmp(head, "SND!", 4) != 0) {
    fclose(in);
    return 0;
  }
  FILE* out = fopen(destination, "wb");
  if (out == NULL) {
    fclose(in);
    return 0;
  }
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, in)) > 0) fwrite(buffer, 1, n, out);
  fclose(in);
  fclose(out);
  return 1;
}
