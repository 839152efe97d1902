/* The plug-in ABI of the engine on Linux, for plug-in authors: handles,
   the entry points a plug-in exports and the functions the engine exports. */
#ifndef OMBREL_PLUGIN_ABI_H
#define OMBREL_PLUGIN_ABI_H

/* Image decoder plug-ins (GetPicture) and their local-memory handles. */
#include "image_plugin_abi.h"

/*
 * A plug-in is a shared object in the game folder (or a sub-folder). Scripts
 * keep naming it "name.dll"; the engine opens "name.so" found there without
 * regard to ASCII letter case, binds all its symbols at load (RTLD_NOW) and
 * never looks in the system's library paths. Names that are absolute, carry
 * a drive letter or a ".." component are refused. A library is loaded once
 * per process and stays loaded until exit.
 *
 * Every entry point uses the C calling convention of the platform (there is
 * no separate "standard" convention on x86-64). Texts are Shift-JIS bytes
 * ending in a NUL. Paths handed to a plug-in are host paths it can open.
 *
 * Pixels: the engine's images are 24-bit, bytes blue, green, red; rows are
 * stored bottom-up (the first row in memory is the bottom row of the
 * picture) and each row is padded to a multiple of 4 bytes:
 *     stride = (width * 3 + 3) & ~3
 *     pixel (x, y from the top) = bits + (height - 1 - y) * stride + x * 3
 */

#ifdef __cplusplus
extern "C" {
#endif

/* Opaque handles: only ever passed back to the engine's exported functions. */
typedef struct OmbrelInstance* OmbrelHINSTANCE; /* the running engine */
typedef struct OmbrelWindow* OmbrelHWND;        /* the main window */
typedef struct OmbrelDC* OmbrelHDC;             /* a drawing surface */

/* A view of engine pixels in the layout above. */
typedef struct OmbrelImage {
  unsigned char* bits;
  int width;
  int height;
} OmbrelImage;

/* ---- General plug-ins (script command exec_dll "name.dll/parameters") ----
 * `status` and `text` (256 bytes, keep a NUL within) are what the script
 * reads back with getret; leave them unchanged to keep the previous values.
 * Return 1 to have the engine repaint its window. Runs on the window thread. */
typedef int (*OmbrPlugInMainProc)(OmbrelHINSTANCE instance, OmbrelHWND window, const char* parameters,
                                  int* status, char* text);
int OmbrPlugInMain(OmbrelHINSTANCE instance, OmbrelHWND window, const char* parameters, int* status, char* text);

/* ---- Extractor plug-ins (script command arc "archive|name.dll") ----
 * GetFileInfo fills `info` (the engine passes a zeroed record of
 * OMBREL_FILE_INFO_SIZE bytes) for the member `name`; the engine reads only
 * the unsigned 32-bit little-endian member position at byte offset 8
 * (0 = not usable). GetFile writes the member at `position` into the folder
 * `destination` (ending in '/') under the member's own file name. Both
 * return 0 on success; the engine passes 0 for the unused arguments. */
#define OMBREL_FILE_INFO_SIZE 512
#define OMBREL_FILE_INFO_POSITION_OFFSET 8
typedef int (*GetFileInfoProc)(const char* archive, long zero, const char* name, unsigned int flags, void* info);
typedef int (*GetFileProc)(const char* archive, long position, const char* destination, unsigned int zero,
                           void* unused, long unusedToo);
int GetFileInfo(const char* archive, long zero, const char* name, unsigned int flags, void* info);
int GetFile(const char* archive, long position, const char* destination, unsigned int zero, void* unused,
            long unusedToo);

/* ---- Exported by the engine ----
 * Finds a data file in the engine's archives: 1 when found, with the host
 * path of the archive (the buffer must hold OMBREL_ARCHIVE_PATH_SIZE bytes),
 * the member's offset in it (lead bytes of the archive not included; add
 * them when om2/om3 archives are used) and its original size; else 0. */
#define OMBREL_ARCHIVE_PATH_SIZE 512
int OMAGetFile(const char* name, char* archivePath, int* offset, int* size);

/* ---- Effect plug-ins (display commands' effect operand 99, ms, "name.dll/parameters") ----
 * Effect draws the transition of the inclusive rectangle `rect` (already on
 * the screen) within about `durationMs`: it may write `destinationBits` (the
 * displayed picture) from `sourceBits` (the next picture), both screen-sized
 * in the pixel layout above, and show them with OmbrRefreshWindow, calling
 * OmbrDoEvents in long loops. `parameters` is the text after the first '/'
 * (empty without one). When it returns, the engine shows the next picture's
 * rectangle itself. The handles and pointers are valid only during the call. */
typedef struct OmbrelRect {
  int left;
  int top;
  int right;
  int bottom;
} OmbrelRect;
typedef void (*OmbrEffectProc)(OmbrelHDC window, OmbrelHDC destination, OmbrelHDC source,
                               unsigned char* destinationBits, unsigned char* sourceBits, OmbrelRect* rect,
                               const char* parameters, int durationMs);
void Effect(OmbrelHDC window, OmbrelHDC destination, OmbrelHDC source, unsigned char* destinationBits,
            unsigned char* sourceBits, OmbrelRect* rect, const char* parameters, int durationMs);

/* ---- Exported by the engine, for effect plug-ins ----
 * OmbrRefreshWindow shows the whole displayed picture on the window at once.
 * OmbrDoEvents sleeps 2 ms and handles at most one window event; non-zero
 * means the engine is ending and the plug-in must return. */
void OmbrRefreshWindow(void);
int OmbrDoEvents(void);

/* ---- Launched programs (script command winexec) ----
 * A program started by the engine finds in its environment the number of a
 * file descriptor open for writing; writing the decimal message number and
 * a line feed ("1034\n" to let the script go on, "1044\n" to end the
 * engine) reports back to a waiting script. Ending the program, or closing
 * the descriptor, also lets the script go on. */
#define OMBREL_NOTIFY_FD_VARIABLE "OMBREL_NOTIFY_FD"
#define OMBREL_MESSAGE_GO_ON 1034  /* WM_USER + 10 */
#define OMBREL_MESSAGE_END 1044    /* WM_USER + 20 */

#ifdef __cplusplus
}
#endif

#endif /* OMBREL_PLUGIN_ABI_H */
