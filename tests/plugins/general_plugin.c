/* A general plug-in for the exec_dll tests. Parameters "R:S:T" make it
   return R and write S and T to the outputs; "oma:NAME" asks the engine's
   OMAGetFile and writes the offset and "size path"; other texts write nothing. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "platform/ombrel_plugin_abi.h"

static char lastParameters[256];
static void* lastInstance;
static void* lastWindow;
static int calls;

/* Weak, so the plug-in also loads into programs that do not export it. */
extern int OMAGetFile(const char* name, char* archivePath, int* offset, int* size) __attribute__((weak));

int OmbrPlugInMain(OmbrelHINSTANCE instance, OmbrelHWND window, const char* parameters, int* status, char* text) {
  ++calls;
  lastInstance = instance;
  lastWindow = window;
  strncpy(lastParameters, parameters, sizeof lastParameters - 1);
  if (strncmp(parameters, "oma:", 4) == 0) {
    char path[OMBREL_ARCHIVE_PATH_SIZE];
    int offset = 0, size = 0;
    if (OMAGetFile == NULL || !OMAGetFile(parameters + 4, path, &offset, &size)) return 0;
    *status = offset;
    char line[OMBREL_ARCHIVE_PATH_SIZE + 16];
    snprintf(line, sizeof line, "%d %s", size, path);
    strncpy(text, line, 255);
    text[255] = '\0';
    return 0;
  }
  const char* first = strchr(parameters, ':');
  const char* second = first ? strchr(first + 1, ':') : NULL;
  if (second == NULL) return 0;
  *status = atoi(first + 1);
  strncpy(text, second + 1, 255);
  text[255] = '\0';
  return atoi(parameters);
}

/* For the tests: what the last call received, and how many calls ran. */
const char* TestLastParameters(void) { return lastParameters; }
void* TestLastInstance(void) { return lastInstance; }
void* TestLastWindow(void) { return lastWindow; }
int TestCallCount(void) { return calls; }
