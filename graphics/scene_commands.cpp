// The scene commands: the background, the three standing images with their
// opacity and order, the display commands, and the define-block settings.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "archive/texts.h"
#include "core/error_captions.h"
#include "core/main_window.h"
#include "graphics/bit_blt.h"
#include "graphics/color_ref.h"
#include "graphics/compose_screen.h"
#include "graphics/compositor_seams.h"
#include "graphics/dirty_rect.h"
#include "graphics/effects.h"
#include "graphics/image_load_settings.h"
#include "graphics/image_loader.h"
#include "graphics/layer_state.h"
#include "graphics/picture_frame.h"
#include "graphics/play_effect.h"
#include "graphics/shared_surfaces.h"
#include "graphics/texts.h"
#include "interpreter/command_table.h"
#include "interpreter/expressions.h"
#include "interpreter/script_buffer.h"
#include "platform/encoding.h"

namespace {

// The spi command reports a full plug-in table with the same text as the extractor limit.
constexpr const char* kTooManyImagePlugins = kTooManyExtractors;

// humanz accepts 0 to 999; CommandHumanZ stores the value before it checks this range.
constexpr int32_t kHumanzMax = 999;
// One byte of standingOrder is kept for the terminating NUL.
constexpr size_t kHumanOrderBytes = kStandingOrderSize - 1;

struct NamedColor {
  const char* name;
  uint32_t colorRef;
};
// Colour words that bg accepts, both written bare and as string text; they are compared exactly,
// so the case must match.
constexpr NamedColor kBackgroundColors[] = {{"black", kColorRefBlack}, {"white", kColorRefWhite}};

struct TransModeWord {
  const char* word;
  int32_t mode;
};
// Words accepted by transmode; a word not in this table leaves defaultTransMode as it was.
constexpr TransModeWord kTransModeWords[] = {
    {"leftup", kTransKeyTopLeft}, {"copy", kTransOpaque}, {"alpha", kTransColourAndMask}};

// Linear search with an exact, case-sensitive compare; null tells the caller the word is not a
// colour.
const NamedColor* FindBackgroundColor(const char* word) {
  for (const NamedColor& color : kBackgroundColors) {
    if (std::strcmp(word, color.name) == 0) return &color;
  }
  return nullptr;
}

// Display commands end with ",effect": the comma is required, and the change reaches the window
// only through the effect played here.
void ReadEffectOperand() {
  ExpectComma();
  ParseAndPlayEffect();
}

// Standing-image commands keep the text window when `erasetextwindow` was 2.
void EraseTextWindowForStanding() {
  if (*compositorSeams.textWindowErase != 2) compositorSeams.eraseTextWindow();
}

// The position letter as it stands in the script (not an expression), folded.
char ReadPositionLetter() {
  // At the script's terminating NUL the position is not advanced, so later parsing still sees the
  // end.
  SkipBlanks();
  const unsigned char letter = CurrentScriptByte();
  if (letter != '\0') ++script.scriptPos;
  return static_cast<char>(std::tolower(letter));
}

// Marks the area of the slot's current image at its current position; callers use it both before
// and after a change so that the old and new areas are redrawn.
void AddStandingDirtyRect(int slot) {
  AddImageDirtyRect(sharedSurfaces.standingSurfaces[slot], layerState.standingX[slot], layerState.standingY[slot]);
}

// The dirty rect must be taken before the surface is released, while the image still has its size;
// the empty name marks the slot as vacant.
void RemoveStanding(int slot) {
  AddStandingDirtyRect(slot);
  sharedSurfaces.standingSurfaces[slot].ReleaseSpriteSurface();
  layerState.scene.standingNames[slot][0] = '\0';
}

// Slot 0 is left, 1 centre and 2 right, in the order of this array; slot must lie in 0 ..
// kStandingCount - 1.
int32_t StandingPosition(int slot) {
  const int32_t positions[kStandingCount] = {layerState.standingSlots.standingPosLeft,
                                             layerState.standingSlots.standingPosCenter,
                                             layerState.standingSlots.standingPosRight};
  return positions[slot];
}

// A fresh colour background of the screen (or of the `bgalia` box).
void SetColorBackground(uint32_t colorRef, const std::string& name) {
  // A bgAreaX of -1 means no bgalia box; otherwise bgAreaYWH[1] and [2] give the surface's width
  // and height, while the fill below is still passed screen sizes.
  const bool boxed = layerState.bgAreaX != -1;
  sharedSurfaces.backgroundSurface.CreateSurface(boxed ? layerState.bgAreaYWH[1] : screenWidth,
                                                 boxed ? layerState.bgAreaYWH[2] : screenHeight, 24);
  platform::CopySjisBounded(layerState.backgroundName, sizeof layerState.backgroundName, name);
  sharedSurfaces.backgroundSurface.FillSurfaceRect(0, 0, screenWidth, screenHeight, colorRef);
}

// A string background: a colour painted over the current surface, or an image.
void SetBackgroundFromString(const std::string& text) {
  // The name is stored before the text is classified, so a colour text also becomes the background
  // name.
  platform::CopySjisBounded(layerState.backgroundName, sizeof layerState.backgroundName, text);
  const NamedColor* named = FindBackgroundColor(text.c_str());
  // An empty text reads '\0' here and goes to the image path; "#ff0000" parses "ff0000" after the
  // '#'. Unlike SetColorBackground, no new surface is created: the colour is painted over the
  // existing one.
  if (text[0] == '#' || named != nullptr) {
    const uint32_t colorRef = named ? named->colorRef : ColorRefFromRgb(ParseHtmlColor(text.c_str() + 1));
    sharedSurfaces.backgroundSurface.FillSurfaceRect(0, 0, screenWidth, screenHeight, colorRef);
    sharedSurfaces.backgroundSurface.transMode = kTransOpaque;
    return;
  }
  Sprite& background = sharedSurfaces.backgroundSurface;
  // A JPEG of another size is decoded straight into a screen-sized surface,
  // centred; the frame is asked for this one load only.
  struct FrameForThisLoad {
    Sprite& sprite;
    ~FrameForThisLoad() { sprite.loadFrame = {}; }  // also when the load ends the script with an error
  } frameForThisLoad{background};
  background.loadFrame = {screenWidth, screenHeight};
  LoadImageJpegFallback(&background, layerState.backgroundName);
  // Read before the guard clears loadFrame on return.
  const bool placed = background.loadFrame.placed;
  background.transMode = kTransOpaque;
  const int width = background.GetCellWidth();
  const int height = background.dib.height;
  // Such a surface is no longer the named picture, as after the copy below.
  if (placed) background.spec[0] = '\0';
  // An image that did not load is centred too, so the background ends black
  // rather than without a surface.
  if (background.HasImage() && width == screenWidth && height == screenHeight) return;
  // The picture is centred on a black screen-sized scratch at CentredStart offsets, so a smaller
  // picture leaves black borders and a larger one is cropped to the screen.
  sharedSurfaces.tempSurface.FillSurfaceRect(0, 0, screenWidth, screenHeight, kColorRefBlack);
  sharedSurfaces.tempSurface.BltToSurface(CentredStart(screenWidth, width), CentredStart(screenHeight, height), width,
                                          height, background.dc, 0, 0, SRCCOPY);
  // The surface is recreated at screen size here, whatever box bgalia set.
  sharedSurfaces.backgroundSurface.CreateSurface(screenWidth, screenHeight, 24);
  sharedSurfaces.backgroundSurface.BltToSurface(0, 0, screenWidth, screenHeight, sharedSurfaces.tempSurface.dc, 0, 0,
                                                SRCCOPY);
}

// bg erases the text window unconditionally, unlike the standing-image commands, and takes
// "#rrggbb", a colour word, or any string expression.
void CommandBg() {
  compositorSeams.eraseTextWindow();
  const int first = SkipBlanks();
  bool done = false;
  if (first == '#') {
    // The seven bytes "#rrggbb" are taken literally from the script, '#' included in the stored
    // name, and then skipped.
    const int32_t rgb = ParseHtmlColor(script.scriptBuffer + script.scriptPos + 1);
    const std::string name(script.scriptBuffer + script.scriptPos, 7);
    script.scriptPos += 7;
    SetColorBackground(ColorRefFromRgb(rgb), name);
    done = true;
  } else if (std::isalpha(first) || first == '_') {
    // Remembered so a word that is not a colour can be re-read from its start.
    const int32_t wordStart = script.scriptPos;
    char word[256];
    ReadCommandName(word);
    if (const NamedColor* named = FindBackgroundColor(word)) {
      SetColorBackground(named->colorRef, word);
      done = true;
    } else {
      // Not a colour word: an alias or a variable name, read as an expression.
      script.scriptPos = wordStart;
    }
  }
  if (!done) {
    std::string text;
    ReadStringExpr(text);
    SetBackgroundFromString(text);
  }
  // A new background clears every standing image and its name.
  for (int slot = 0; slot < kStandingCount; ++slot) {
    layerState.scene.standingNames[slot][0] = '\0';
    sharedSurfaces.standingSurfaces[slot].ReleaseSpriteSurface();
  }
  // The whole screen is dirty, since everything under the new background changes.
  dirtyRect = InclusiveRect{0, 0, screenWidth, screenHeight};
  ReadEffectOperand();
}

void CommandLd() {
  EraseTextWindowForStanding();
  const int slot = StandingSlotForLetter(ReadPositionLetter());
  if (slot >= 0) {
    // The old image's area is marked before it is replaced; the second mark below covers the new
    // image.
    AddStandingDirtyRect(slot);
    ExpectComma();
    std::string spec;
    ReadStringExpr(spec);
    // The bounded copy is what gets loaded, so a name too long for the table loads in its
    // shortened form.
    platform::CopySjisBounded(layerState.scene.standingNames[slot], sizeof layerState.scene.standingNames[slot], spec);
    Sprite& image = sharedSurfaces.standingSurfaces[slot];
    LoadImageJpegFallback(&image, layerState.scene.standingNames[slot]);
    // Centred on the slot's x and standing on the baseline: with centre 320, a cell width of 200,
    // baseline 480 and height 400, the image is placed at (220, 80).
    layerState.standingX[slot] = StandingPosition(slot) - image.GetCellWidth() / 2;
    layerState.standingY[slot] = layerState.standingSlots.standingBaseline - image.dib.height;
    AddStandingDirtyRect(slot);
  }
  ReadEffectOperand();
}

// The letter 'a' clears all three slots; a letter that maps to no slot clears none, but the effect
// is still read.
void CommandCl() {
  EraseTextWindowForStanding();
  const char letter = ReadPositionLetter();
  const bool all = letter == 'a';
  const int slot = StandingSlotForLetter(letter);
  for (int i = 0; i < kStandingCount; ++i) {
    if (all || i == slot) RemoveStanding(i);
  }
  ReadEffectOperand();
}

void CommandTal() {
  EraseTextWindowForStanding();
  const int slot = StandingSlotForLetter(ReadPositionLetter());
  if (slot >= 0) {
    ExpectComma();
    // Clamped to 0..255: 300 becomes 255 and -5 becomes 0. Position and size are unchanged, so one
    // dirty rect covers the change.
    int32_t opacity = EvalNumExpr();
    if (opacity < 0) opacity = 0;
    if (opacity > 255) opacity = 255;
    sharedSurfaces.standingSurfaces[slot].alpha = opacity;
    AddStandingDirtyRect(slot);
  }
  ReadEffectOperand();
}

void CommandHumanOrder() {
  std::string order;
  ReadStringExpr(order);
  // Only three letters count; a longer text is cut to what the table holds.
  const size_t n = std::min(std::strlen(order.c_str()), kHumanOrderBytes);
  std::memcpy(layerState.scene.standingOrder, order.data(), n);
  layerState.scene.standingOrder[n] = '\0';
  // The stacking order can change overlaps anywhere, so the whole screen is redrawn.
  AddWholeScreenDirtyRect();
  ReadEffectOperand();
}

// print takes the effect operand directly, with no leading comma.
void CommandPrint() { ParseAndPlayEffect(); }

// Recomposes everything and shows it with effect 1 over 0 ms, no mask and the whole screen.
void CommandRepaint() {
  ComposeWholeScreen();
  PlayEffect(1, 0, nullptr, nullptr);
}

void CommandHumanZ() {
  layerState.standingZ = EvalNumExpr();
  if (layerState.standingZ < 0 || layerState.standingZ > kHumanzMax) ReportError(kCaptionError, kHumanzOutOfRange);
}

// Three comma-separated x positions for left, centre and right; only later ld commands use them,
// so images already loaded keep their place.
void CommandHumanPos() {
  layerState.standingSlots.standingPosLeft = EvalNumExpr();
  ExpectComma();
  layerState.standingSlots.standingPosCenter = EvalNumExpr();
  ExpectComma();
  layerState.standingSlots.standingPosRight = EvalNumExpr();
}

// The baseline is applied by later ld commands only.
void CommandUnderline() { layerState.standingSlots.standingBaseline = EvalNumExpr(); }

// Reads x, then y, width and height, each after a comma; an x of -1 turns the box off again.
void CommandBgAlia() {
  layerState.bgAreaX = EvalNumExpr();
  for (int32_t& value : layerState.bgAreaYWH) {
    ExpectComma();
    value = EvalNumExpr();
  }
}

// Each of these four sets its flag to 1; none of the commands here clears it again.
void CommandWindowBack() { layerState.windowBack = 1; }
void CommandNotEraseMan() { layerState.noEraseStanding = 1; }
void CommandModeVesk() { layerState.lowSpritesWithWindow = 1; }
void CommandJpegMode() { imageLoadSettings.jpegMode = 1; }

// transmode reads a bare word and takes no effect operand.
void CommandTransMode() {
  char word[256];
  ReadCommandName(word);
  for (const TransModeWord& entry : kTransModeWords) {
    if (std::strcmp(word, entry.word) == 0) imageLoadSettings.defaultTransMode = entry.mode;
  }
}

void CommandSpi() {
  std::string row;
  ReadStringExpr(row);
  // The count is checked before the slot is taken; the stored plug-in text is lower-cased.
  if (imageLoadSettings.imagePluginCount >= kMaxImagePlugins) ReportError(kCaptionError, kTooManyImagePlugins);
  String& target = imageLoadSettings.imagePlugins[imageLoadSettings.imagePluginCount++];
  target.Assign(row.c_str());
  target.LowerCase();
}

// Command words mapped to their handlers.
const CommandBinding kSceneCommands[] = {
    {"print", CommandPrint},
    {"repaint", CommandRepaint},
    {"bg", CommandBg},
    {"ld", CommandLd},
    {"cl", CommandCl},
    {"tal", CommandTal},
    {"humanorder", CommandHumanOrder},
    {"humanz", CommandHumanZ},
    {"humanpos", CommandHumanPos},
    {"underline", CommandUnderline},
    {"bgalia", CommandBgAlia},
    {"windowback", CommandWindowBack},
    {"noteraseman", CommandNotEraseMan},
    {"mode_vesk", CommandModeVesk},
    {"transmode", CommandTransMode},
    {"jpegmode", CommandJpegMode},
    {"spi", CommandSpi},
};

}  // namespace

// Declared extern so that this const table has external linkage, which a namespace-scope const
// would otherwise lack.
extern const CommandBindings sceneCommands = kSceneCommands;
