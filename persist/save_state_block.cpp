// SerializeGameState: the save-state block's 23 items in their fixed order,
// which is the byte layout of every save file.
#include <algorithm>

#include "core/saved_state.h"
#include "persist/save_stream.h"

// Every overlay row starts at 0 except column 1, which is -1.
SavedOverlays::SavedOverlays() : bars{}, numbers{} {
  for (auto& row : bars) row[1] = -1;
  for (auto& row : numbers) row[1] = -1;
}

namespace {

// Writing cuts a name to kSavedNameCapacity minus 1 bytes; reading keeps no more than that.
void Names(SaveStream& s, std::string& text) { s.TransferString(text, kSavedNameCapacity); }

// Transfers each element of a fixed array in index order.
template <size_t N>
void Ints(SaveStream& s, int32_t (&values)[N]) {
  for (int32_t& v : values) s.TransferInt(v);
}

}  // namespace

// One routine for both directions: the stream decides whether each item is written or read, so the
// byte order below is the file layout both ways, and any change to it makes older files read
// misaligned. A read stops early only at a bad call-stack depth.
BlockReadResult SerializeGameState(SaveStream& s, SavedState& state, const SaveBlockShape& shape) {
  SavedTextWindow& t = state.text;
  SavedLookback& lb = state.lookback;
  SavedSound& snd = state.sound;

  s.TransferInt(state.version);                                           // 1
  // The colour order R, B, G here is part of the layout.
  for (int32_t* v : {&t.textBold, &t.textShadow, &lb.currentPageLength, &t.rightClickMenuMode, &t.textColorR,
                     &t.textColorB, &t.textColorG})
    s.TransferInt(*v);                                                    // 2
  Names(s, t.cursorImageNames[0]);                                        // 3
  Names(s, t.cursorImageNames[1]);
  s.TransferInt(t.windowEffectType);                                      // 4
  s.TransferInt(t.windowEffectMs);
  Names(s, t.windowEffectMask);
  for (int32_t* v : {&t.textLeft, &t.textTop, &t.textColumns, &t.textRows, &t.fontWidth, &t.fontHeight,
                     &t.textPitchX, &t.textPitchY, &t.textWindowColorMode, &t.textSpeed, &t.textWindowLeft,
                     &t.textWindowTop, &t.textWindowRight, &t.textWindowBottom})
    s.TransferInt(*v);                                                    // 5
  Names(s, t.textWindowImage);
  Ints(s, t.clickCursorRelative);                                         // 6
  Ints(s, t.clickCursorOffsetX);
  Ints(s, t.clickCursorOffsetY);
  Names(s, state.backgroundName);                                         // 7
  for (std::string& name : state.standingNames) Names(s, name);
  Ints(s, state.standingX);                                               // 8
  Ints(s, state.standingY);
  Ints(s, state.savePointStanding);                                       // 9
  for (SavedSprite& sp : state.sprites) {                                 // 10
    Names(s, sp.spec);
    for (int32_t* v : {&sp.x, &sp.y, &sp.visible, &sp.cell, &sp.alpha}) s.TransferInt(*v);
  }
  // Each numeric variable is followed by its string; resizing pads missing entries with 0 and ""
  // when writing and makes room when reading.
  const int32_t border = std::clamp<int32_t>(shape.globalBorder, 0, 4096);  // 11
  state.numVars.resize(border);
  state.strVars.resize(border);
  for (int32_t i = 0; i < border; ++i) {
    s.TransferInt(state.numVars[i]);
    s.TransferString(state.strVars[i], kStringVariableCapacity);
  }
  int32_t depth = static_cast<int32_t>(state.callStack.size());           // 12
  s.TransferInt(depth);
  // The check runs in both directions; on a read, a depth outside 0 to kSavedCallStackCapacity
  // returns before any later item is touched.
  if (depth < 0 || depth > kSavedCallStackCapacity) return BlockReadResult::kBadCallStack;
  state.callStack.resize(depth);
  for (int32_t& entry : state.callStack) s.TransferInt(entry);
  for (int32_t* v : {&state.monoMode, &state.monoColorB, &state.monoColorG, &state.monoColorR, &state.negaMode})
    s.TransferInt(*v);                                                    // 13
  Names(s, state.midiFileName);                                           // 14
  Names(s, state.waveFileName);
  for (int32_t* v : {&state.cdTrack, &state.midiLoop, &state.waveLoop, &state.cdLoop, &state.bgmLoop})
    s.TransferInt(*v);
  s.TransferInt(snd.bgmKeptForSaves);                                     // 15
  // The background music name is stored only when kept for saves and no voice uses its channel;
  // otherwise an empty string is written. Reading always consumes the string but keeps it under
  // the same test, using the flag just read.
  const bool musicNameKept = snd.bgmKeptForSaves != 0 && snd.voiceOnBgmChannel == 0;
  if (s.toMemory()) {
    s.WriteString(musicNameKept ? state.bgmFileName : std::string());
  } else {
    std::string name = s.ReadString(kSavedNameCapacity);
    if (musicNameKept) state.bgmFileName = std::move(name);
  }
  s.TransferInt(t.textWindowErase);                                       // 16
  s.TransferInt(t.textMode);
  // Overlay rows exist only from block version 1 on.
  if (state.version > 0) {                                                // 17
    for (auto& row : state.overlays.bars) Ints(s, row);
    for (auto& row : state.overlays.numbers) Ints(s, row);
  }
  // Always written as 0; the value read is discarded.
  int32_t reserved = 0;                                                   // 18
  s.TransferInt(reserved);
  s.TransferInt(state.allSpritesHidden);
  s.TransferInt(lb.lookbackOn);
  Names(s, t.btndefName);
  size_t elements = 0;                                                    // 19
  // The element count comes from the script's declared arrays, negatives counted as 0: arrays of
  // 10 and 5 give 15 integers. A file saved with another array shape misaligns every later item.
  for (int32_t count : shape.arrayCounts) elements += static_cast<size_t>(std::max(count, 0));
  state.arrayElements.resize(elements);
  for (int32_t& element : state.arrayElements) s.TransferInt(element);
  s.TransferInt(state.effectSpeed);                                       // 20
  s.TransferInt(t.textWindowEraseSet);
  Names(s, snd.loopBgmIntroName);
  Names(s, snd.loopBgmLoopName);
  for (int32_t* v : {&t.rubyOn, &t.rubyWidth, &t.rubyHeight}) s.TransferInt(*v);  // 21
  Names(s, t.rubyFontFace);
  s.TransferInt(t.rubyOnParenthesis);
  for (SavedSprite2& sp : state.sprites2) {                               // 22
    Names(s, sp.spec);
    for (int32_t* v : {&sp.x, &sp.y, &sp.xScale, &sp.yScale, &sp.angle, &sp.visible, &sp.alpha, &sp.additive})
      s.TransferInt(*v);
  }
  // 23: two fields come twice; reading keeps the later copy.
  for (int32_t* v : {&lb.tagSet, &state.inTextTag, &lb.committed, &lb.tagSet, &state.allSpritesHidden,
                     &state.allSprite2Hidden, &snd.bgmLoopFlag2})
    s.TransferInt(*v);
  // The last item has its own capacity, kBgmSavedNameCapacity.
  s.TransferString(snd.bgmSavedName, kBgmSavedNameCapacity);
  return BlockReadResult::kRead;
}
