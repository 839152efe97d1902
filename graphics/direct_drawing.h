// Drawing straight onto the displayed picture, for the drawing commands and
// the functions the engine exports to plug-ins (declared in
// platform/ombrel_plugin_abi.h). None composes or touches dirtyRect.
#pragma once

#include <cstdint>

// Whole-surface fills; the display's name is emptied.
void DrawClearOnDisplay();
void DrawFillOnDisplay(int red, int green, int blue);
// The background image at (0, 0), W x H.
void DrawBackgroundOnDisplay();
// The background, made opaque with one cell and full opacity (kept so),
// scaled and turned about (x, y).
void DrawBackgroundRotatedOnDisplay(int x, int y, int xScale, int yScale, int angle);

// Sprite n's cell and opacity, held to 0..cells-1 and 0..255 and kept in the
// sprite. False (nothing changed) for a number outside the sprite table.
bool SetSpriteCellAndAlpha(int n, int cell, int alpha);
// Sprite n by its top-left corner, unclipped but for the display's edges.
void DrawSpriteOnDisplay(int n, int cell, int alpha, int x, int y);
// Sprite n scaled and turned, or through the matrix (thousandths), about
// (x, y); `keepAlpha` puts the sprite's former opacity back afterwards.
void DrawSpriteRotatedOnDisplay(int n, int cell, int alpha, int x, int y, int xScale, int yScale, int angle,
                                bool keepAlpha);
void DrawSpriteAffineOnDisplay(int n, int cell, int alpha, int x, int y, int m11, int m12, int m21, int m22);
