// The platform's record of a window, shared by the core and the backends.
// Engine code sees only the opaque WindowHandle.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/input.h"
#include "platform/messages.h"
#include "platform/types.h"

namespace platform {

// A cursor picture: 32-bit BGRA pixels, top-down, with its hot spot.
struct CursorImage {
  std::vector<uint32_t> pixels;
  int width = 0;
  int height = 0;
  int hotX = 0;
  int hotY = 0;
};

struct Menu;
struct DialogState;
struct ControlState;

struct Window {
  WindowProc procedure = nullptr;
  int clientWidth = 0;
  int clientHeight = 0;
  uint32_t style = 0;
  bool hasMenuBar = false;
  WindowHandle owner = nullptr;
  bool visible = false;
  bool enabled = true;
  bool iconic = false;
  bool fullscreen = false;
  bool topmost = false;
  bool destroying = false;
  Rect update;  // empty = nothing to paint
  bool updateErase = false;
  bool painting = false;  // between BeginPaint and EndPaint
  Rect paintDrawn;        // copied in while painting, shown by EndPaint
  bool isDialog = false;  // a dialog: controls, no backing image of its own
  Menu* menu = nullptr;  // the menu bar, when one is attached
  bool menuBarShown = true;  // false while hidden in full screen
  DialogState* dialog = nullptr;  // the dialog's controls and result
  ControlState* control = nullptr;  // a control of a dialog (owner = the dialog)
  std::vector<uint8_t> backing;  // the client picture, ImageView layout
  std::string titleUtf8;
  CursorHandle cursor = nullptr;
  void* native = nullptr;  // the backend's own data

  ImageView Image() { return ImageView{backing.data(), clientWidth, clientHeight}; }
};

}  // namespace platform
