/* The image decoder plug-in ABI (GetPicture) and the local-memory handles the
   plug-in returns its blocks in; C, for plug-in authors as well as the engine. */
#ifndef OMBREL_IMAGE_PLUGIN_ABI_H
#define OMBREL_IMAGE_PLUGIN_ABI_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/*
 * GetPicture(nameOrBytes, length, mode, &info, &bits, progress, zero):
 *   mode 0: nameOrBytes is a host path (length 0); mode 1: it points at
 *   `length` bytes of the file. progress is always null and zero is 0.
 * On success (return 0) `info` holds a 40-byte BITMAPINFOHEADER followed by
 * its palette (biClrUsed entries, or 2/16/256 by depth when 0) and `bits`
 * the rows in DIB order (bottom-up, each padded to 4 bytes). Both are
 * allocated with OmbrLocalAlloc; the engine unlocks and frees them.
 */
typedef void* OmbrLocalHandle;
typedef int (*GetPictureProc)(const char* nameOrBytes, long length, unsigned int mode, OmbrLocalHandle* info,
                              OmbrLocalHandle* bits, void* progress, long zero);
int GetPicture(const char* nameOrBytes, long length, unsigned int mode, OmbrLocalHandle* info, OmbrLocalHandle* bits,
               void* progress, long zero);

#define OMBR_LMEM_FIXED 0x0000u
#define OMBR_LMEM_MOVEABLE 0x0002u
#define OMBR_LMEM_ZEROINIT 0x0040u

/* Exported by the engine. A block's memory is always zero-filled and never
   moves; a handle is valid until OmbrLocalFree. */
OmbrLocalHandle OmbrLocalAlloc(unsigned int flags, size_t bytes);
/* Raises the lock count and returns the block, or null for a bad handle. */
void* OmbrLocalLock(OmbrLocalHandle handle);
/* Lowers the lock count; returns the count left (0 once unlocked). */
int OmbrLocalUnlock(OmbrLocalHandle handle);
/* Frees the block; null on success, the handle again for a bad handle. */
OmbrLocalHandle OmbrLocalFree(OmbrLocalHandle handle);
/* The size the block was allocated with; 0 for a bad handle. */
size_t OmbrLocalSize(OmbrLocalHandle handle);
/* The lock count, 0 for a bad handle. */
int OmbrLocalLockCount(OmbrLocalHandle handle);

#ifdef __cplusplus
}
#endif

#endif /* OMBREL_IMAGE_PLUGIN_ABI_H */
