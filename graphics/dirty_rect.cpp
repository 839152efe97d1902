// The pending redraw rectangle.
#include "graphics/dirty_rect.h"

InclusiveRect dirtyRect;

void AddDirtyRect(int, int, int, int) {}
void AddSpriteDirtyRect(int) {}
void AddSprite2DirtyRect(int) {}
void ClearDirtyRect() { dirtyRect = InclusiveRect{}; }
