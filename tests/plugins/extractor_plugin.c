/* An extractor plug-in for the arc tests. Its archives are text: one member
   per line, "name<TAB>content"; the member position is the line number. */
#include <stdio.h>
#include <string.h>

#include "platform/ombrel_plugin_abi.h"

/* Scans the archive one line at a time and returns the 1-based number of the matching line, or 0
   when the file cannot be opened or nothing matches. Lines without a tab are skipped but still
   counted, so a member's position stays its physical line number. A line longer than the
   1023-character buffer is read in pieces, and each piece counts as a line. */
static int FindLine(const char* archive, const char* name, long wanted, char* nameOut, char* contentOut) {
  FILE* f = fopen(archive, "rb");
  if (f == NULL) return 0;
  char line[1024];
  long number = 0;
  int found = 0;
  while (!found && fgets(line, sizeof line, f)) {
    ++number;
    char* tab = strchr(line, '\t');
    if (tab == NULL) continue;
    *tab = '\0';
    char* content = tab + 1;
    content[strcspn(content, "\r\n")] = '\0';
    /* A non-null name matches on the member name; a null name matches on position instead. */
    if ((name != NULL && strcmp(line, name) == 0) || (name == NULL && number == wanted)) {
      strcpy(nameOut, line);
      strcpy(contentOut, content);
      found = (int)number;
    }
  }
  fclose(f);
  return found;
}

int GetFileInfo(const char* archive, long zero, const char* name, unsigned int flags, void* info) {
  char member[1024], content[1024];
  (void)zero;
  /* Any flags value other than 0x80 is answered with 2 before the archive is opened. */
  if (flags != 0x80) return 2;
  int line = FindLine(archive, name, 0, member, content);
  if (line == 0) return 1;
  unsigned char* p = (unsigned char*)info + OMBREL_FILE_INFO_POSITION_OFFSET;
  p[0] = (unsigned char)line, p[1] = p[2] = p[3] = 0;
  return 0;
}

int GetFile(const char* archive, long position, const char* destination, unsigned int zero, void* unused,
            long unusedToo) {
  char member[1024], content[1024], path[2048];
  (void)zero, (void)unused, (void)unusedToo;
  /* A position with no matching line returns 1. An output file that cannot be created returns 3
     below. */
  if (FindLine(archive, NULL, position, member, content) == 0) return 1;
  /* Only the part of the member name after the last backslash is appended. The destination is
     joined as it stands, so "out/" with "img\a.txt" writes "out/a.txt". */
  const char* base = strrchr(member, '\\');
  snprintf(path, sizeof path, "%s%s", destination, base ? base + 1 : member);
  FILE* out = fopen(path, "wb");
  if (out == NULL) return 3;
  fputs(content, out);
  fclose(out);
  return 0;
}
