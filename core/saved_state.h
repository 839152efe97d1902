// The save-state block as values: every field a save point records, grouped
// by the subsystem that owns it, in the names those subsystems use.
//
// Capture fills it from the live engine, SerializeGameState turns it into the
// block's bytes (and back), and LoadGame applies it. The parts owned by the
// text window, the lookback store, the overlays and the sound subsystem reach
// the live engine through saveStateSeams (persist/save_state_seams.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline constexpr int kSavedSpriteCount = 1000;
inline constexpr int kSavedSprite2Count = 256;
inline constexpr int kSavedStandingCount = 3;
inline constexpr int kSavedOverlayCount = 100;
// Capacities of the fields strings are read back into (NUL included).
inline constexpr size_t kSavedNameCapacity = 256;
inline constexpr size_t kBgmSavedNameCapacity = 64;
inline constexpr size_t kStringVariableCapacity = 2048;
// A lookback page and its tag, as the block stores them.
inline constexpr int kTextLogPageSize = 5000;
inline constexpr int kTextLogTagSize = 256;
// The deepest call stack a save may hold.
inline constexpr int32_t kSavedCallStackCapacity = 1000;

// Text window, text engine, ruby, buttons and click cursors. The values are
// those of an engine reset.
struct SavedTextWindow {
  int32_t textBold = 1;
  int32_t textShadow = 1;
  int32_t rightClickMenuMode = 1;
  int32_t textColorR = 255;
  int32_t textColorB = 255;
  int32_t textColorG = 255;
  std::string cursorImageNames[2];
  int32_t windowEffectType = 1;
  int32_t windowEffectMs = 0;
  std::string windowEffectMask;
  int32_t textLeft = 21;
  int32_t textTop = 16;
  int32_t textColumns = 23;
  int32_t textRows = 16;
  int32_t fontWidth = 26;
  int32_t fontHeight = 26;
  int32_t textPitchX = 26;
  int32_t textPitchY = 28;
  int32_t textWindowColorMode = 0x999999;
  int32_t textSpeed = 20;
  int32_t textWindowLeft = 0;
  int32_t textWindowTop = 0;
  int32_t textWindowRight = 640;   // the screen's width and height
  int32_t textWindowBottom = 480;
  std::string textWindowImage;
  int32_t clickCursorRelative[2] = {1, 1};
  int32_t clickCursorOffsetX[2] = {};
  int32_t clickCursorOffsetY[2] = {};
  int32_t textWindowErase = 1;
  int32_t textMode = 1;
  std::string btndefName;
  int32_t textWindowEraseSet = 0;
  int32_t rubyOn = 0;
  int32_t rubyWidth = -1;
  int32_t rubyHeight = -1;
  std::string rubyFontFace;
  int32_t rubyOnParenthesis = 0;
};

// The lookback store: the flags of the page being written (in the block) and
// the stored pages and tags (appended after the block by the first save of a
// save point).
struct SavedLookback {
  int32_t currentPageLength = 0;
  int32_t lookbackOn = 1;
  int32_t tagSet = 0;
  int32_t committed = 0;
  std::vector<std::string> pages;  // oldest first
  std::vector<std::string> tags;
};

// Bar and number overlays; an x of -1 is a free row.
struct SavedOverlays {
  int32_t bars[kSavedOverlayCount][7];  // value, x, y, width, height, maximum, colour
  int32_t numbers[kSavedOverlayCount][6];  // value, x, y, width, height, colour
  SavedOverlays();
};

// Music state beyond the MainWindow's device names.
struct SavedSound {
  int32_t bgmKeptForSaves = 0;
  // A voice plays through the music player: the music name is not saved
  // (and, at load, not taken).
  int32_t voiceOnBgmChannel = 0;
  std::string loopBgmIntroName;
  std::string loopBgmLoopName;
  int32_t bgmLoopFlag2 = 0;
  std::string bgmSavedName;
};

struct SavedSprite {
  std::string spec;
  int32_t x = 0;
  int32_t y = 0;
  int32_t visible = 0;
  int32_t cell = 0;   // at the save point
  int32_t alpha = 0;  // at the save point
};

struct SavedSprite2 {
  std::string spec;
  int32_t x = 0;  // centre
  int32_t y = 0;
  int32_t xScale = 0;
  int32_t yScale = 0;
  int32_t angle = 0;
  int32_t visible = 0;
  int32_t alpha = 0;  // of its embedded sprite
  int32_t additive = 0;
};

struct SavedState {
  int32_t version = 1;
  SavedTextWindow text;
  SavedLookback lookback;
  SavedOverlays overlays;
  SavedSound sound;

  // Scene.
  std::string backgroundName;
  std::string standingNames[kSavedStandingCount];
  int32_t standingX[kSavedStandingCount] = {};
  int32_t standingY[kSavedStandingCount] = {};
  int32_t savePointStanding[2 * kSavedStandingCount] = {};  // cells L, C, R, then opacities
  SavedSprite sprites[kSavedSpriteCount];
  SavedSprite2 sprites2[kSavedSprite2Count];
  int32_t allSpritesHidden = 0;
  int32_t allSprite2Hidden = 0;
  int32_t effectSpeed = 0;
  int32_t monoMode = 0;
  int32_t monoColorB = 0;
  int32_t monoColorG = 0;
  int32_t monoColorR = 0;
  int32_t negaMode = 0;

  // Script.
  std::vector<int32_t> numVars;     // 0 .. globalBorder-1
  std::vector<std::string> strVars;
  std::vector<int32_t> callStack;   // from the bottom
  std::vector<int32_t> arrayElements;
  int32_t inTextTag = 0;

  // MainWindow devices.
  std::string midiFileName;
  std::string waveFileName;
  std::string bgmFileName;
  int32_t cdTrack = -1;
  int32_t midiLoop = 0;
  int32_t waveLoop = 0;
  int32_t cdLoop = 0;
  int32_t bgmLoop = 0;
};

// What the reader must know from the running script: the block's length
// follows the current global border and the arrays declared now.
struct SaveBlockShape {
  int32_t globalBorder = 200;
  std::vector<int32_t> arrayCounts;  // elements of each declared array, in declaration order
};

enum class BlockReadResult {
  kRead,          // read (a block cut short reads the rest as zeros and "")
  kBadCallStack,  // a call-stack depth outside 0..1000
};

// Writes the block to a memory stream, or reads it from a file stream.
BlockReadResult SerializeGameState(class SaveStream& stream, SavedState& state, const SaveBlockShape& shape);
