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

/* ---- Layer plug-ins (script command setlayer n, interval, "name.dll/parameters") ----
 * A layer draws itself in the place of the sprites named "*n" (n the slot).
 * Each entry is looked up on its own and may be missing:
 *   void Initialize(const char* parameters)  at the end of the define block
 *   void Finalize(void)                      once, when the engine ends
 *   int  Timer(void)                         every `interval` ms while a
 *        sprite of the layer is shown; non-zero: the layer changed
 *   void Draw(unsigned char* bits, OmbrelRect* rect)   draws the rectangle
 *        (right and bottom excluded) into the next picture's pixels
 *   int  Message(const char* text, int* status, char* reply)   for the script
 *        command layermessage; `status` and `reply` (256 bytes) are what
 *        getret reads; non-zero: the layer changed
 * All run on the window thread, from inside the engine's own calls. */
typedef void (*OmbrLayerInitializeProc)(const char* parameters);
typedef void (*OmbrLayerFinalizeProc)(void);
typedef int (*OmbrLayerTimerProc)(void);
typedef void (*OmbrLayerDrawProc)(unsigned char* bits, OmbrelRect* rect);
typedef int (*OmbrLayerMessageProc)(const char* text, int* status, char* reply);

/* ---- Font plug-ins (script command dllfont "name.dll", glyph type 3) ----
 * With mojitype 3 (or the type 3 of a ":s/W,H,P,3;" spec) text sprites take
 * their glyphs from the Font entry of the plug-in bound last by dllfont; with
 * none bound (or one without Font) they are drawn anti-aliased as type 0.
 * Font is called for each double-byte character of the text once for the
 * sprite's mask (red = green = blue = 0; only the coverage is used), then
 * once for each cell colour (only the colour bytes are used).
 *   character  the two Shift-JIS bytes of the character and a NUL
 *   pixels     width x height pixels of 4 bytes each, rows from the top, no
 *              padding: pixel (x, y) at pixels + (y * width + x) * 4; the
 *              engine clears them to 0 before the call
 *   width, height  the glyph size in pixels (the font size of the sprite)
 *   red, green, blue  the cell's text colour, 0..255 each
 *   face       the face name of the sprite's font (Shift-JIS)
 * The plug-in fills each pixel: byte 0 the coverage (0 transparent .. 255
 * solid), bytes 1, 2, 3 the red, green and blue drawn there. A text sprite
 * adds its colour to the background darkened by the coverage, so the colour
 * bytes should be the colour already multiplied by the coverage (at 255,
 * the colour itself). Glyphs are placed one after the other at the font's
 * pitch on one row; what falls outside the cell is dropped. The buffers
 * belong to the engine and are valid only during the call; the return value
 * is ignored (return 0). Runs on the window thread. */
#define OMBREL_FONT_PIXEL_BYTES 4
typedef int (*OmbrFontProc)(const char* character, unsigned char* pixels, int width, int height, int red,
                            int green, int blue, const char* face);
int Font(const char* character, unsigned char* pixels, int width, int height, int red, int green, int blue,
         const char* face);

/* ---- Exported by the engine, for every plug-in ----
 * OmbrRefreshWindow shows the whole displayed picture on the window at once.
 * OmbrDoEvents sleeps 2 ms and handles at most one window event; non-zero
 * means the engine is ending and the plug-in must return. */
void OmbrRefreshWindow(void);
int OmbrDoEvents(void);

/* The main window (the handle general plug-ins receive) and the screen size. */
OmbrelHWND OmbrGetWindow(void);
void OmbrGetWindowSize(int* width, int* height);
/* Handles of the displayed picture (destination) and of the next picture
 * (source), for BltSpriteTo and BltBGTo. The window handle effect plug-ins
 * receive, and the main window from OmbrGetWindow cast to OmbrelHDC, are
 * accepted too: they draw on the window at once. */
OmbrelHDC OmbrGetDestDC(void);
OmbrelHDC OmbrGetSrcDC(void);
/* The current text face (Shift-JIS) into `name` (at least 256 bytes); its
 * index in the font menu into `index`, left as it is when not listed. */
void OmbrGetFontType(char* name, int* index);
/* Copies the sprite's whole image (all cells), or the background image, to
 * (0, 0) of the handle's picture. Sprite numbers are 0..999. */
void BltSpriteTo(OmbrelHDC destination, int sprite);
void BltBGTo(OmbrelHDC destination);
/* Drawing onto the displayed picture; none shows it (OmbrRefreshWindow does)
 * and none touches what the next display command redraws. Scales are in
 * percent, angles in degrees; cells are kept to the sprite's cells and
 * opacity to 0..255, and both are left in the sprite. */
void DrawBG(void);
void DrawBG2(int x, int y, int xScale, int yScale, int angle);
void DrawSP(int sprite, int cell, int alpha, int x, int y);
void DrawSP2(int sprite, int cell, int alpha, int x, int y, int xScale, int yScale, int angle);
void DrawClear(void);
void DrawFill(int red, int green, int blue);
/* Draws a sprite cell into the next picture, cut to the cell's box. */
void RenderSprite(int sprite, int cell, int x, int y, int alpha);
/* A sprite's cell width (the colour half in the colour-and-mask layout),
 * height and cell count; 0s for a number that names no sprite. */
void GetSpriteData(int sprite, int* cellWidth, int* height, int* cellCount);

/* An image loaded by the engine's image loader (tags, archives and all):
 * width and height of the whole image, palette entries (2, 16, 256, or 0 for
 * 24-bit images) and a copy of its pixel rows in the layout above (the
 * palette is not copied). All zero when the image did not load. The bits
 * belong to the engine's allocator: release them with FreeDIB only. */
typedef struct DibInfo {
  int width;
  int height;
  int paletteEntries;
  unsigned char* bits;
} DibInfo;
void AllocDIB(DibInfo* out, const char* imageSpec);
/* Frees the bits of an AllocDIB result and sets them to NULL. */
void FreeDIB(DibInfo* info);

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
