// The background from an image, as `bg` and a load both show it.
#pragma once

// Loads the image spec into the background surface, opaque. An image of
// another size than the screen, or one that did not load, ends centred on
// black in a surface of the screen's size.
void LoadBackgroundImage(const char* spec);
