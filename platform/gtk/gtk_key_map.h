// GDK key values to the engine's virtual-key codes and to the character a key
// press types (Shift-JIS or ASCII), as the window system reports them.
#pragma once

#include <gdk/gdk.h>

#include <cstdint>

namespace platform::gtk {

// 0 when the key has no virtual-key code here.
unsigned VirtualKeyForKeyval(guint keyval);
// The virtual key of a key event: the key's unshifted meaning on the current
// layout, so Shift+1 is still the '1' key.
unsigned VirtualKeyForEvent(const GdkEventKey* event);
// The character typed: '\r' for Enter, Ctrl+letter 1-26, a Unicode character
// in Shift-JIS (a double-byte one as lead << 8 | trail); 0 for none.
uint32_t CharacterForKeyval(guint keyval, bool ctrl);

}  // namespace platform::gtk
