// The lookback viewer's loop, its page layout and its marks. Pages are drawn
// straight onto the display: the text layer and the alpha map keep the page
// being read, so leaving only has to compose the screen again.
#include "textwindow/lookback_viewer.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/input_flags.h"
#include "core/main_window.h"
#include "graphics/compose_screen.h"
#include "graphics/dirty_rect.h"
#include "graphics/image_load_settings.h"
#include "graphics/image_loader.h"
#include "graphics/layer_state.h"
#include "graphics/play_effect.h"
#include "graphics/shared_surfaces.h"
#include "interpreter/interpreter_loop.h"
#include "media/dwave.h"
#include "platform/clock.h"
#include "platform/encoding.h"
#include "platform/input.h"
#include "platform/messages.h"
#include "textwindow/button_set.h"
#include "textwindow/glyph_drawing.h"
#include "textwindow/key_repeat.h"
#include "textwindow/menu_settings.h"
#include "textwindow/ruby_text.h"
#include "textwindow/screen_backup.h"
#include "textwindow/text_log.h"
#include "textwindow/text_window.h"
#include "textwindow/window_operations.h"

// Shared by the lookback commands, which set it, and the viewer, which reads it.
LookbackSettings lookback;

namespace {

// Also used as the turn direction: 1 is the up mark and the older page, -1 the down mark and the
// newer page, 0 no mark.
constexpr int kHoverUp = 1;
constexpr int kHoverDown = -1;

// A key counts as held when the 0x8000 bit of IsKeyDown's result is set.
bool Held(unsigned key) { return (IsKeyDown(static_cast<int>(key)) & 0x8000) != 0; }

void PlayIfSet(const char* name) {
  if (name != nullptr) PlaySystemSoundIfSet(name);
}

// Each channel is masked to 8 bits. The defaults 255, 255, 64 pack to 0xFFFF40.
int32_t LookbackRgb() {
  return (lookback.colorR & 0xFF) << 16 | (lookback.colorG & 0xFF) << 8 | (lookback.colorB & 0xFF);
}

// One mark drawn as an image at a corner of the window, with the screen under
// it kept so that the other image can replace it.
struct ImageMark {
  int x = 0, y = 0, width = 0, height = 0;
  // Saved on the first draw after PlaceImageMarks clears it, then written back before each redraw,
  // so the on and off images never leave traces of each other.
  std::vector<uint8_t> under;  // rows of the display under the mark, top-down
};

struct MarkRect {
  int left, top, right, bottom;
};

// One viewer per RunLookbackViewer call. It lives only for that loop.
class Viewer {
 public:
  LookbackEnd Run();

 private:
  int StoredPages() const { return textLog.pages.count; }
  bool Older() const { return page_ < StoredPages(); }
  bool Newer() const { return page_ > 1; }
  void ShowPage();
  void DrawPageText(const char* text);
  void DrawCharacter(const char* pair, int x, int y, const InclusiveRect& window);
  void PlaceImageMarks();
  void DrawMarks();
  void DrawImageMark(ImageMark& mark, bool shown, const Sprite& on, const Sprite& off, bool hovered);
  void ShowSpriteMark(int32_t sprite, bool shown, bool hovered);
  bool MarkRectFor(int which, MarkRect* out) const;
  int HoverAt(int x, int y) const;
  void Turn(int direction);
  bool PollKeys();
  LookbackEnd Leave();
  LookbackEnd Interrupted();

  // The page being read, in the text layer and the alpha map, which the
  // viewer draws over; the menu may have its own copy open meanwhile.
  ScreenBackup ink_;
  // 1 is the newest stored page and StoredPages() the oldest; going up to older pages increases
  // it.
  int page_ = 1;
  int hover_ = 0;
  // The first show erases the window and plays the window's own effect. Later pages use effect 1
  // with no time and no mask.
  bool firstShow_ = true;
  ImageMark upMark_, downMark_;
  // The arrow or page key last seen held. A change of key resets repeat_.
  unsigned heldKey_ = 0;
  KeyRepeat repeat_;
};

void Viewer::DrawCharacter(const char* pair, int x, int y, const InclusiveRect& window) {
  const TextWindow& tw = textWindow;
  // Inclusive bounds: the whole pitch cell is tested against the clamped window. A glyph is drawn
  // and presented at once only if some part of its cell falls inside.
  const bool overlaps = x <= window.right && x + tw.textPitchX - 1 >= window.left && y <= window.bottom &&
                        y + tw.textPitchY - 1 >= window.top;
  if (overlaps) DrawGlyph(pair, x, y, LookbackRgb(), true);
}

void Viewer::DrawPageText(const char* text) {
  TextWindow& tw = textWindow;
  InclusiveRect window;
  if (!ClampedWindowRect(&window)) return;
  const bool vertical = VerticalWriting();
  // rubyOn[0] gives every page ruby room; rubyOn[1] only pages that contain '('.
  const bool rubyPage = tw.rubyOn[0] || (tw.rubyOn[1] && std::strchr(text, '(') != nullptr);
  int rubyWidth = 0, rubyHeight = 0;
  RubyGlyphSize(&rubyWidth, &rubyHeight);
  const int wrapRubyRoom = rubyPage && tw.rubyOn[1] ? rubyHeight : 0;
  int x, y;
  if (vertical) {
    // Vertical text starts at the rightmost column. Horizontal text starts lower by the pitch's
    // spare height plus the ruby line room.
    x = tw.textLeft + tw.textPitchX * (tw.textColumns - 1) + (rubyPage ? tw.fontWidth - tw.textPitchX : 0);
    y = tw.textTop;
  } else {
    x = tw.textLeft;
    y = tw.textTop + (rubyPage ? tw.textPitchY - tw.fontHeight : 0) + wrapRubyRoom;
  }
  // The positions of the last column's and last row's cells, used as the wrap limit.
  const int lastX = tw.textLeft + tw.textPitchX * (tw.textColumns - 1);
  const int lastY = tw.textTop + tw.textPitchY * (tw.textRows - 1);
  // Vertical: back to the top, one column to the left. Horizontal: back to the left, one row plus
  // extra down.
  auto newLine = [&](int extra) {
    if (vertical) {
      y = tw.textTop;
      x -= tw.textPitchX;
    } else {
      x = tw.textLeft;
      y += tw.textPitchY + extra;
    }
  };

  enum { kPlain, kBase, kReading } ruby = kPlain;
  int baseX = 0, baseY = 0;
  size_t rubyOpen = 0;
  // The ruby group's extra room, clamped to plus or minus 2^30. Half of it goes before the base
  // and half after ')'.
  int64_t extra = 0;
  const int64_t length = static_cast<int64_t>(std::strlen(text));
  // Half the reading's extra room moves the position on, kept far off the
  // screen rather than past what an int holds (the ruby size is the script's).
  auto shiftByHalfExtra = [&] {
    constexpr int64_t kFar = int64_t{1} << 30;
    int& along = vertical ? y : x;
    along = static_cast<int>(std::clamp<int64_t>(along + extra / 2, -kFar, kFar));
  };
  std::string reading;
  bool afterWrap = false;
  const bool noPolling = buttonSet.noCursorPolling != 0;
  for (size_t i = 0; text[i] != '\0'; ++i) {
    const char c = text[i];
    // A break right after an automatic wrap is absorbed, so a line that fills exactly is not
    // followed by an empty line.
    if (c == '\n' || c == '\\') {
      if (!afterWrap) newLine(0);
      afterWrap = false;
      continue;
    }
    // In English mode the brackets and '/' are drawn as ordinary text.
    if (!tw.englishMode) {
      // Ruby as the text engine lays it out, so that a page looks the same here.
      if (c == '(' && ruby == kPlain) {
        // The whole group is measured first, so it can wrap to a new line before any of its base
        // is drawn.
        const RubyCounts counts = CountRubyGroup(text, static_cast<int64_t>(i), length);
        const RubyRoom room = MeasureRubyGroup(x, counts.base, counts.reading);
        if (room.wrapFirst) newLine(wrapRubyRoom);
        ruby = kBase;
        baseX = x, baseY = y, rubyOpen = i;
        extra = std::clamp<int64_t>(room.extra, -(int64_t{1} << 30), int64_t{1} << 30);
        shiftByHalfExtra();
        reading.clear();
        continue;
      }
      if (c == '/' && ruby == kBase) {
        // The count is the bytes from '(' up to '/'. For "(AB/", that is 3.
        tw.rubyBaseWidth = RubyBaseWidth(extra, static_cast<int64_t>(i - rubyOpen));
        ruby = kReading;
        continue;
      }
      if (c == ')' && ruby != kPlain) {
        shiftByHalfExtra();
        // The reading is drawn from where the base began, after all the base's glyphs.
        DrawRubyText(baseX, baseY, reading.c_str(), 0, LookbackRgb());
        ruby = kPlain;
        continue;
      }
    }
    const bool lead = platform::IsSjisLeadByte(static_cast<unsigned char>(c)) && text[i + 1] != '\0';
    // Reading bytes are collected whole pairs at a time and not drawn as glyphs.
    if (ruby == kReading) {
      reading += c;
      if (lead) reading += text[++i];
      continue;
    }
    // Unless noCursorPolling is on, each character queues a mouse-move at the current cursor
    // position.
    if (!noPolling && mainWindow != nullptr) {
      int mx = 0, my = 0;
      platform::GetCursorPos(mainWindow->window, &mx, &my);
      platform::PostMessage(mainWindow->window, platform::WM_MOUSEMOVE, 0, platform::MakeLParam(mx, my));
    }
    // A single-byte character is padded with a space, so DrawCharacter always gets two bytes.
    const char pair[2] = {c, lead ? text[i + 1] : ' '};
    if (lead) ++i;
    DrawCharacter(pair, x, y, window);
    afterWrap = false;
    if (vertical) y += tw.textPitchY; else x += tw.textPitchX;
    const int g = KinsokuGlueAfter(text, i + 1);
    // Wraps early when the characters kinsoku binds would not fit. Example: with pitch 24 and
    // lastX 600, reaching x 600 keeps the line when g is 0; when g is 1, 624 > 600 and it wraps.
    const bool wrap = vertical ? y + g * tw.textPitchY > lastY : x + g * tw.textPitchX > lastX;
    if (wrap) {
      newLine(wrapRubyRoom);
      afterWrap = true;
    }
  }
}

// False when there is no page that way, the sprite number is out of range or has no image, or the
// image mark has no size.
bool Viewer::MarkRectFor(int which, MarkRect* out) const {
  const bool shown = which == kHoverUp ? Older() : Newer();
  if (!shown) return false;
  if (lookback.spritesOn) {
    const int32_t n = which == kHoverUp ? lookback.upSprite : lookback.downSprite;
    if (n < 0 || n >= kSpriteCount || !sharedSurfaces.sprites[n].HasImage()) return false;
    *out = {layerState.scene.spriteX[n], layerState.scene.spriteY[n],
            layerState.scene.spriteX[n] + sharedSurfaces.sprites[n].GetCellWidth(),
            layerState.scene.spriteY[n] + sharedSurfaces.sprites[n].dib.height};
    return true;
  }
  const ImageMark& mark = which == kHoverUp ? upMark_ : downMark_;
  if (mark.width <= 0 || mark.height <= 0) return false;
  *out = {mark.x, mark.y, mark.x + mark.width, mark.y + mark.height};
  return true;
}

int Viewer::HoverAt(int x, int y) const {
  // Sprite marks count their edges; image marks do not.
  const bool edges = lookback.spritesOn != 0;
  auto inside = [&](const MarkRect& r) {
    return edges ? x >= r.left && x <= r.right && y >= r.top && y <= r.bottom
                 : x > r.left && x < r.right && y > r.top && y < r.bottom;
  };
  MarkRect r;
  // Down is tested first, so where the two marks overlap the down mark wins.
  if (MarkRectFor(kHoverDown, &r) && inside(r)) return kHoverDown;
  if (MarkRectFor(kHoverUp, &r) && inside(r)) return kHoverUp;
  return 0;
}

void Viewer::PlaceImageMarks() {
  const TextWindow& tw = textWindow;
  auto place = [&](ImageMark& mark, const Sprite& off, bool top) {
    mark.under.clear();
    mark.width = off.HasImage() ? off.GetCellWidth() : 0;
    mark.height = off.HasImage() ? off.dib.height : 0;
    // Right-aligned to the inclusive right edge. With the edge at 639 and a 32-pixel image, x is
    // 608 and the mark covers 608 to 639.
    mark.x = tw.textWindowRightBottom[0] - mark.width + 1;
    mark.y = top ? tw.textWindowTop : tw.textWindowRightBottom[1] - mark.height + 1;
  };
  // Each mark is sized by its off image: up at the window's top, down at its bottom.
  place(upMark_, lookback.upOff, true);
  place(downMark_, lookback.downOff, false);
}

// The rectangle of the mark cut to the screen; false when nothing is left.
bool MarkOnScreen(const ImageMark& mark, int* left, int* top, int* right, int* bottom) {
  *left = std::max(mark.x, 0);
  *top = std::max(mark.y, 0);
  *right = std::min(mark.x + mark.width, screenWidth);
  *bottom = std::min(mark.y + mark.height, screenHeight);
  // Also false when the display surface has no image.
  return *right > *left && *bottom > *top && sharedSurfaces.displaySurface.HasImage();
}

uint8_t* DisplayRow(int y) {
  const Dib& dib = sharedSurfaces.displaySurface.dib;
  // The DIB is stored bottom-up, so row y sits at height - 1 - y. For height 480, y 0 is stored
  // row 479.
  return dib.bits + static_cast<size_t>(dib.height - 1 - y) * DibStride(24, dib.width);
}

void Viewer::DrawImageMark(ImageMark& mark, bool shown, const Sprite& on, const Sprite& off, bool hovered) {
  int left, top, right, bottom;
  if (!MarkOnScreen(mark, &left, &top, &right, &bottom)) return;
  const size_t rowBytes = static_cast<size_t>(right - left) * 3;
  // The screen under the clipped rectangle is kept the first time; later calls put it back before
  // drawing.
  if (mark.under.empty()) {
    for (int y = top; y < bottom; ++y) {
      const uint8_t* row = DisplayRow(y) + left * 3;
      mark.under.insert(mark.under.end(), row, row + rowBytes);
    }
  } else {
    for (int y = top; y < bottom; ++y)
      std::memcpy(DisplayRow(y) + left * 3, mark.under.data() + (y - top) * rowBytes, rowBytes);
  }
  // When hovered, the on image is used if it exists; otherwise the off image.
  Sprite& image = const_cast<Sprite&>(hovered && on.HasImage() ? on : off);
  if (shown && image.HasImage()) image.DrawSprite(&sharedSurfaces.displaySurface, nullptr, mark.x, mark.y);
  // Only the clipped rectangle is copied to the window, whether or not an image was drawn.
  PresentRect(left, top, right - left, bottom - top);
}

void Viewer::ShowSpriteMark(int32_t sprite, bool shown, bool hovered) {
  if (sprite < 0 || sprite >= kSpriteCount) return;
  layerState.spriteVisible[sprite] = shown ? 1 : 0;
  sharedSurfaces.sprites[sprite].cell = hovered ? 1 : 0;
  // Cell 1 is shown when hovered, but only if the sprite has a second cell; otherwise cell 0.
  if (sharedSurfaces.sprites[sprite].cell >= sharedSurfaces.sprites[sprite].cellCount)
    sharedSurfaces.sprites[sprite].cell = 0;
  // The mark's own area, leaving the engine's pending dirty area as it was.
  const InclusiveRect pending = dirtyRect;
  ClearDirtyRect();
  AddSpriteDirtyRect(sprite);
  const InclusiveRect rect = dirtyRect;
  dirtyRect = pending;
  // An empty area (right before left) means nothing is composed.
  if (rect.right < rect.left || rect.bottom < rect.top) return;
  ComposeScreenRect(&rect);
  PlayEffect(1, 0, nullptr, &rect);
}

void Viewer::DrawMarks() {
  if (lookback.spritesOn) {
    ShowSpriteMark(lookback.upSprite, Older(), hover_ == kHoverUp);
    ShowSpriteMark(lookback.downSprite, Newer(), hover_ == kHoverDown);
    return;
  }
  DrawImageMark(upMark_, Older(), lookback.upOn, lookback.upOff, hover_ == kHoverUp);
  DrawImageMark(downMark_, Newer(), lookback.downOn, lookback.downOff, hover_ == kHoverDown);
}

void Viewer::ShowPage() {
  TextWindow& tw = textWindow;
  char buffer[kTextLogPageSize];
  // The text is fetched before anything is drawn.
  GetLogPageText(page_, buffer);
  if (firstShow_) EraseTextWindow();
  tw.textWindowVisible = 1;
  InclusiveRect rect;
  if (ClampedWindowRect(&rect)) {
    ComposeScreenRect(&rect);
    if (firstShow_) PlayEffect(tw.windowEffectType, tw.windowEffectMs, tw.windowEffectMask, &rect);
    else PlayEffect(1, 0, nullptr, &rect);
  }
  firstShow_ = false;
  DrawPageText(buffer);
  // The marks are placed and drawn after the text, so the screen they save already holds the
  // window and the page.
  if (!lookback.spritesOn) PlaceImageMarks();
  // Hover is taken from the last known pointer position, since the pointer may already rest on a
  // mark.
  hover_ = mainWindow ? HoverAt(mainWindow->lastInputX, mainWindow->lastInputY) : 0;
  DrawMarks();
}

void Viewer::Turn(int direction) {
  // No move, no sound and no redraw when there is no page that way.
  if (direction == kHoverUp ? !Older() : !Newer()) return;
  page_ += direction == kHoverUp ? 1 : -1;
  PlayIfSet(lookback.voice);
  ShowPage();
}

// PageUp / Up to the older page, PageDown / Down to the newer one; a held key
// acts at once and then every 125 ms. True when Esc asks to leave.
bool Viewer::PollKeys() {
  // Waits until Esc is released, or until quit or reset is asked, so the key does not act again
  // after leaving. Returns true either way.
  if (Held(platform::VK_ESCAPE)) {
    while (Held(platform::VK_ESCAPE) && !loopState.quitNow && !loopState.quitRequested && !loopState.resetRequested)
      mainWindow->PumpMessageOrSleep();
    return true;
  }
  unsigned key = 0;
  // When several keys are held, the first in this order wins.
  for (unsigned k : {platform::VK_PRIOR, platform::VK_UP, platform::VK_NEXT, platform::VK_DOWN}) {
    if (Held(k)) {
      key = k;
      break;
    }
  }
  const uint32_t now = platform::GetTickCount();
  // A different key, or no key, makes the next step come at once.
  if (key != heldKey_) repeat_.Reset();
  heldKey_ = key;
  if (key == 0 || !repeat_.Due(now)) return false;
  repeat_.Arm(now);
  Turn(key == platform::VK_PRIOR || key == platform::VK_UP ? kHoverUp : kHoverDown);
  return false;
}

LookbackEnd Viewer::Interrupted() {
  // Puts back the text layer and the alpha map, but does not compose or redraw the screen.
  ink_.Restore();
  ClearLookbackActive();
  return LookbackEnd::kInterrupted;
}

LookbackEnd Viewer::Leave() {
  TextWindow& tw = textWindow;
  EraseTextWindow();
  ink_.Restore();
  tw.lookbackActive = 0;
  tw.textWindowVisible = 1;
  if (lookback.spritesOn) {
    // Sprite marks are hidden before the screen is composed, so they do not stay on it.
    for (int32_t n : {lookback.upSprite, lookback.downSprite})
      if (n >= 0 && n < kSpriteCount) layerState.spriteVisible[n] = 0;
  }
  ComposeWholeScreen();
  PlayEffect(tw.windowEffectType, tw.windowEffectMs, tw.windowEffectMask, nullptr);
  // Clicks are cleared so the click that left the viewer does not reach the script.
  inputFlags.leftClicked = inputFlags.rightClicked = 0;
  return LookbackEnd::kLeft;
}

LookbackEnd Viewer::Run() {
  TextWindow& tw = textWindow;
  // Saved before anything is drawn, so that both Leave and Interrupted can restore it.
  ink_.Save();
  CreateTextGlyphFont();
  tw.lookbackActive = 1;
  if (StoredPages() == 0) {
    PlayIfSet(menuSettings.menuWarnVoice);
    tw.lookbackActive = 0;
    return LookbackEnd::kNothingStored;
  }
  ShowPage();
  // Button-ups and characters queued before the viewer opened are dropped, so the input that
  // opened it does not act inside.
  platform::Message dropped;
  while (platform::PeekMessage(&dropped, mainWindow->window, platform::WM_LBUTTONUP, platform::WM_LBUTTONUP,
                               platform::PM_REMOVE)) {
  }
  while (platform::PeekMessage(&dropped, mainWindow->window, platform::WM_CHAR, platform::WM_CHAR,
                               platform::PM_REMOVE)) {
  }
  inputFlags.leftClicked = inputFlags.rightClicked = 0;
  for (;;) {
    // Checked both before and after the pump, because a message handled there can ask for quit or
    // reset.
    if (loopState.resetRequested || loopState.quitNow || loopState.quitRequested) return Interrupted();
    if (mainWindow->PumpMessageOrSleep()) {
      switch (mainWindow->lastMessage) {
        case platform::WM_MOUSEMOVE: {
          const int hover = HoverAt(mainWindow->lastInputX, mainWindow->lastInputY);
          if (hover != hover_) {
            hover_ = hover;
            DrawMarks();
          }
          break;
        }
        case platform::WM_MOUSEWHEEL:
          // The wheel delta arrives in lastInputX as a signed 16-bit value. Above 0 turns to the
          // older page; 0 or below turns to the newer one.
          Turn(static_cast<int16_t>(mainWindow->lastInputX) > 0 ? kHoverUp : kHoverDown);
          break;
        default:
          break;
      }
    }
    if (loopState.resetRequested || loopState.quitNow || loopState.quitRequested) return Interrupted();
    if (inputFlags.leftClicked) {
      inputFlags.leftClicked = 0;
      // A left click on a mark turns the page; anywhere else it leaves. A right click always
      // leaves.
      const int mark = HoverAt(inputFlags.clickPosX, inputFlags.clickPosY);
      if (mark == 0) return Leave();
      Turn(mark);
    }
    if (inputFlags.rightClicked) return Leave();
    if (PollKeys())
      return (loopState.resetRequested || loopState.quitNow || loopState.quitRequested) ? Interrupted() : Leave();
  }
}

}  // namespace

LookbackEnd RunLookbackViewer() {
  // Without a main window nothing is drawn, and the result is reported as interrupted.
  if (mainWindow == nullptr) return LookbackEnd::kInterrupted;
  Viewer viewer;
  return viewer.Run();
}

// 1 only when the player left normally; an empty log or an interruption gives 0.
int ShowLookback() { return RunLookbackViewer() == LookbackEnd::kLeft ? 1 : 0; }

void ClearLookbackActive() { textWindow.lookbackActive = 0; }

bool OpenLookbackOnWheelUp() {
  if (mainWindow == nullptr || mainWindow->lastMessage != platform::WM_MOUSEWHEEL) return false;
  // Only a wheel turn with a positive delta opens the viewer. The result is true once the viewer
  // has run, however it ended.
  if (static_cast<int16_t>(mainWindow->lastInputX) <= 0) return false;
  ShowLookback();
  return true;
}

void LoadDefaultLookbackMarks() {
  // Skipped when lookbackbutton has loaded the marks.
  if (lookback.marksLoaded) return;
  // Missing mark images become blanks rather than errors.
  const int32_t quiet = imageLoadSettings.imageLoadQuiet;
  imageLoadSettings.imageLoadQuiet = 1;
  LoadImageWithTag(&lookback.upOn, "uoncur.bmp");
  LoadImageWithTag(&lookback.upOff, "uoffcur.bmp");
  LoadImageWithTag(&lookback.downOn, "doncur.bmp");
  LoadImageWithTag(&lookback.downOff, "doffcur.bmp");
  // The caller's quiet setting is put back after the four loads.
  imageLoadSettings.imageLoadQuiet = quiet;
}

void ResetLookbackColor() {
  // The default colour, 0xFFFF40 once packed.
  lookback.colorR = 255;
  lookback.colorG = 255;
  lookback.colorB = 64;
}
