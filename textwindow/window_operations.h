// What erases, clears, shades, composes and shows the message window, and the
// copy of a screen rectangle to the window that every text path uses.
#pragma once

#include "core/inclusive_rect.h"
#include "graphics/sprite.h"

// The window rectangle erased with the window effect, when it is drawn and
// the erase setting allows it.
void EraseTextWindow();
// The same with textWindowErase forced to 1 for the call.
void EraseTextWindowForced();
// A new page: cursor home, no text buttons, empty text buffers, the next face.
void ClearTextPage();
// Clears the text layer and the alpha map (the page's ink).
void ClearTextBuffers();
// The window background over the rectangle (inclusive) of `target`.
void ShadeTextWindowRect(int left, int top, int right, int bottom, Sprite& target);
// Background and text into newSurface within the clip (null: the whole window).
void ComposeTextWindow(const InclusiveRect* clip);
// Background and text straight onto displaySurface (`drawtext`).
void DrawTextWindowToDisplay();
// Multiplies the rectangle of `target` by the menu tint.
void TintMenuBackground(int left, int top, int right, int bottom, Sprite& target);
// Shows a window that is not drawn yet with the window effect.
void ShowTextWindowForText();
// Composes (left, top, right + grow, bottom + grow) of the window and shows
// it with effect 1; the window is drawn afterwards.
void RedrawTextWindowArea(int grow);
// Copies the rectangle of displaySurface to the window (clipped to it).
void PresentRect(int x, int y, int width, int height);
// The window rectangle.
void PresentTextWindowRect();
// Shows (1) or hides (0) every windowchip sprite.
void SetWindowChipsVisible(int32_t visible);
