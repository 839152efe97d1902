// LoadGame's ordered steps: read and check the file before anything changes,
// silence the sound, put the state back, rebuild the screen by name, restart
// the music, show the screen, take a new save point, call the load routine.
#include "persist/load_game.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "core/dll_cache.h"
#include "core/error_captions.h"
#include "core/main_window.h"
#include "core/save_state_seams.h"
#include "graphics/background_image.h"
#include "graphics/compose_screen.h"
#include "graphics/effects.h"
#include "graphics/image_loader.h"
#include "graphics/layer_state.h"
#include "graphics/overlay_save.h"
#include "graphics/play_effect.h"
#include "graphics/shared_surfaces.h"
#include "interpreter/call_stack.h"
#include "interpreter/interpreter_loop.h"
#include "interpreter/labels.h"
#include "interpreter/script_buffer.h"
#include "interpreter/texts.h"
#include "interpreter/variables.h"
#include "media/music.h"
#include "media/sound_save.h"
#include "media/sound_services.h"
#include "persist/save_points.h"
#include "platform/encoding.h"
#include "platform/files.h"

LoadState loadState;

namespace {

constexpr const char* kLoadGosubOverflow = kGosubStackOverflow;
constexpr int32_t kPlainEffect = 1;
constexpr int32_t kOpaqueAlpha = 255;
constexpr uint32_t kColorRefBlack = 0x000000;
constexpr uint32_t kColorRefWhite = 0xFFFFFF;
constexpr const char* kBackgroundCopyName = "*bgcpy";

void CopyName(char* field, size_t size, const std::string& text) { platform::CopySjisBounded(field, size, text); }

bool SameModuleName(const char* a, std::string_view b) {
  if (std::strlen(a) != b.size()) return false;
  for (size_t i = 0; i < b.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

// A save file names a plug-in for the window effect: it runs only when this
// script itself already used that module (effect table or plug-in commands),
// since save files travel between players.
bool ScriptNamedModule(std::string_view module) {
  for (int i = 0; i < kEffectCount; ++i) {
    if (effectState.effectTypes[i] != kEffectPlugin) continue;
    std::string_view mask = effectState.effectMaskStrings[i].c_str();
    if (mask.substr(0, mask.find('/')).size() == module.size() &&
        SameModuleName(std::string(mask.substr(0, mask.find('/'))).c_str(), module))
      return true;
  }
  for (const auto& name : dllCache.names) {
    if (name && SameModuleName(name->c_str(), module)) return true;
  }
  return false;
}

void GuardWindowEffect(SavedTextWindow& text) {
  if (text.windowEffectType != kEffectPlugin) return;
  const std::string_view mask = text.windowEffectMask;
  if (ScriptNamedModule(mask.substr(0, mask.find('/')))) return;
  text.windowEffectType = kPlainEffect;
  text.windowEffectMask.clear();
}

// The stack as the engine builds it: return offsets (positive) and loop
// frames of four entries whose last is the negated loop start. Every offset
// must lie inside the script, since return and next jump to them unchecked.
bool ValidCallStack(const std::vector<int32_t>& stack, int32_t scriptLength) {
  constexpr size_t kLoopFrameSize = 4;
  if (stack.size() > static_cast<size_t>(kCallStackCapacity)) return false;
  size_t top = stack.size();
  while (top > 0) {
    const int32_t entry = stack[top - 1];
    if (entry > 0) {
      if (entry > scriptLength) return false;
      --top;
    } else {
      if (top < kLoopFrameSize || entry < -scriptLength) return false;
      top -= kLoopFrameSize;
    }
  }
  return true;
}

// Reads the file as far as a save can reach; reports a damaged one. Nothing
// is changed yet.
std::optional<LoadedSave> ReadSaveFile(int32_t slot) {
  if (slot == -1) return std::nullopt;
  const std::string path = SaveSlotPath(slot, "dat");
  if (!platform::FileExists(path)) return std::nullopt;
  std::optional<std::string> bytes = platform::ReadFileBinary(path, LargestSaveFile(CurrentBlockShape()));
  if (!bytes) return std::nullopt;
  auto loaded = std::make_optional<LoadedSave>();
  // The music name is taken from the file only without a voice on the music
  // player; otherwise it stays empty, as the load's stop of all sound leaves it.
  loaded->state.sound.voiceOnBgmChannel = VoiceOnBgmChannel() ? 1 : 0;
  if (!DecodeSaveFile(std::move(*bytes), CurrentBlockShape(), script.scriptLength, *loaded))
    ReportError(kCaptionError, kBrokenSaveData);
  return loaded;
}

void StopSoundForLoad() {
  StopAllSoundAtOnce(0);
  musicPlayer.CloseCdDevice();
  musicPlayer.StopMciWaveFile();
  StopSoundChannelsForLoad();
}

void RestoreScript(const SavedState& state) {
  const size_t border = std::min(state.numVars.size(), static_cast<size_t>(kVariableCount));
  for (size_t i = 0; i < border; ++i) {
    variables.numVars[i] = state.numVars[i];
    variables.strVars[i].Assign(state.strVars[i].c_str());
  }
  callStack.depth = static_cast<int32_t>(state.callStack.size());
  std::copy(state.callStack.begin(), state.callStack.end(), callStack.entries);
  size_t at = 0;
  for (int32_t i = 0; i < variables.arrayCount && at < state.arrayElements.size(); ++i) {
    for (int32_t& element : variables.arrayVars[i].elements) {
      if (at >= state.arrayElements.size()) break;
      element = state.arrayElements[at++];
    }
  }
  loopState.inTextTag = state.inTextTag;
}

void RebuildBackground(int32_t slot, const std::string& name) {
  CopyName(layerState.backgroundName, sizeof layerState.backgroundName, name);
  sharedSurfaces.backgroundSurface.ReleaseSpriteSurface();
  sharedSurfaces.backgroundSurface.CreateSurface(screenWidth, screenHeight, 24);
  if (name == kBackgroundCopyName) {
    sharedSurfaces.backgroundSurface.LoadSurfaceFromBmp(SaveSlotPath(slot, "ss"));
  } else if (name.size() == 7 && name[0] == '#') {
    const int32_t rgb = ParseHtmlColor(name.c_str() + 1);
    const uint32_t colorRef = ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
    sharedSurfaces.backgroundSurface.FillSurfaceRect(0, 0, screenWidth, screenHeight, colorRef);
  } else if (name == "black" || name == "white") {
    sharedSurfaces.backgroundSurface.FillSurfaceRect(0, 0, screenWidth, screenHeight,
                                                     name == "black" ? kColorRefBlack : kColorRefWhite);
  } else {
    LoadBackgroundImage(layerState.backgroundName);
  }
  // The name stays what the save recorded, whatever the loader left in the surface.
  CopyName(layerState.backgroundName, sizeof layerState.backgroundName, name);
  sharedSurfaces.backgroundSurface.transMode = kTransOpaque;
}

void RestoreScene(int32_t slot, const SavedState& state) {
  RebuildBackground(slot, state.backgroundName);
  for (int i = 0; i < kSavedStandingCount; ++i) {
    CopyName(layerState.scene.standingNames[i], sizeof layerState.scene.standingNames[i], state.standingNames[i]);
    layerState.standingX[i] = state.standingX[i];
    layerState.standingY[i] = state.standingY[i];
    Sprite& surface = sharedSurfaces.standingSurfaces[i];
    if (layerState.scene.standingNames[i][0] != '\0') {
      LoadImageJpegFallback(&surface, layerState.scene.standingNames[i]);
    } else {
      surface.ReleaseSpriteSurface();
    }
    surface.cell = state.savePointStanding[i];
    surface.alpha = state.savePointStanding[kSavedStandingCount + i];
  }
  for (int n = 0; n < kSavedSpriteCount; ++n) {
    const SavedSprite& in = state.sprites[n];
    CopyName(layerState.spriteNames[n], kSpriteNameSize, in.spec);
    layerState.scene.spriteX[n] = in.x;
    layerState.scene.spriteY[n] = in.y;
    layerState.spriteVisible[n] = in.visible;
    if (layerState.spriteNames[n][0] != '\0') {
      LoadImageJpegFallback(&sharedSurfaces.sprites[n], layerState.spriteNames[n]);
    } else {
      sharedSurfaces.sprites[n].ReleaseSpriteSurface();
    }
    // A cell the loaded image does not have would draw outside it.
    sharedSurfaces.sprites[n].cell = in.cell >= 0 && in.cell < sharedSurfaces.sprites[n].cellCount ? in.cell : 0;
    sharedSurfaces.sprites[n].alpha = in.alpha;
  }
  for (int n = 0; n < kSavedSprite2Count; ++n) {
    const SavedSprite2& in = state.sprites2[n];
    Sprite2& out = sharedSurfaces.sprites2[n];
    CopyName(out.spec, sizeof out.spec, in.spec);
    out.x = in.x;
    out.y = in.y;
    out.xScale = in.xScale;
    out.yScale = in.yScale;
    out.angle = in.angle;
    out.visible = in.visible;
    out.additive = in.additive;
    if (out.spec[0] != '\0') {
      LoadImageJpegFallback(&out.sprite, out.spec);
    } else {
      out.sprite.ReleaseSpriteSurface();
    }
    out.sprite.cell = 0;
    out.sprite.alpha = kOpaqueAlpha;
  }
  layerState.scene.allSpritesHidden = state.allSpritesHidden;
  layerState.scene.allSprite2Hidden = state.allSprite2Hidden;
  effectState.effectSpeed = state.effectSpeed;
  layerState.scene.monoMode = state.monoMode;
  layerState.monoTintBlue = state.monoColorB;
  layerState.monoTintGreen = state.monoColorG;
  layerState.monoTintRed = state.monoColorR;
  layerState.scene.negaMode = state.negaMode;
}

void RestoreDevices(const SavedState& state) {
  CopyName(mainWindow->midiFileName, sizeof mainWindow->midiFileName, state.midiFileName);
  CopyName(mainWindow->waveFileName, sizeof mainWindow->waveFileName, state.waveFileName);
  CopyName(mainWindow->bgmFileName, sizeof mainWindow->bgmFileName, state.bgmFileName);
  mainWindow->cdTrack = state.cdTrack;
  mainWindow->midiLoop = state.midiLoop;
  mainWindow->waveLoop = state.waveLoop;
  mainWindow->cdLoop = state.cdLoop;
  mainWindow->bgmLoop = state.bgmLoop;
  RestartMusicAfterLoad(state.sound);
}

}  // namespace

size_t LargestSaveFile(const SaveBlockShape& shape) {
  // The integers and the names of the block (1,272 names of at most 256
  // bytes, some 40 KB of integers and a full call stack) fit in this.
  constexpr size_t kFixedFieldsRoom = size_t{1} << 20;
  constexpr size_t kLargestPageCount = 10000;
  size_t arrays = 0;
  for (const int32_t count : shape.arrayCounts) arrays += static_cast<size_t>(std::max(count, 0)) * sizeof(int32_t);
  const size_t variables = static_cast<size_t>(std::clamp<int32_t>(shape.globalBorder, 0, kVariableCount)) *
                           (sizeof(int32_t) + kStringVariableCapacity);
  const size_t pages =
      std::clamp<size_t>(static_cast<size_t>(std::max(saveStateSeams.lookback.pageLimit(), 0)), 16, kLargestPageCount) + 1;
  const size_t lists = 2 * sizeof(int32_t) + pages * (kTextLogPageSize + kTextLogTagSize);
  const size_t position = 2 * sizeof(int32_t);
  const size_t savedText = kStringVariableCapacity + 3;  // `"text"*` of savegame2
  return kFixedFieldsRoom + arrays + variables + lists + position + savedText;
}

bool DecodeSaveFile(std::string bytes, const SaveBlockShape& shape, int32_t scriptLength, LoadedSave& out) {
  SaveStream stream = SaveStream::ForReading(std::move(bytes));
  SavedState& state = out.state;
  if (SerializeGameState(stream, state, shape) != BlockReadResult::kRead ||
      !ValidCallStack(state.callStack, scriptLength))
    return false;
  // Counts that could not fit in the bytes left are damage, not a short file.
  const int32_t pageCount = stream.ReadInt();
  if (pageCount < 0 || static_cast<size_t>(pageCount) > stream.Remaining()) return false;
  for (int32_t i = 0; i < pageCount; ++i) state.lookback.pages.push_back(stream.ReadString(SIZE_MAX));
  const int32_t tagCount = stream.ReadInt();
  if (tagCount < 0 || static_cast<size_t>(tagCount) > stream.Remaining()) return false;
  for (int32_t i = 0; i < tagCount; ++i) state.lookback.tags.push_back(stream.ReadString(SIZE_MAX));
  out.lines = stream.ReadInt();
  out.colons = stream.ReadInt();
  return out.lines >= 0 && out.colons >= 0;
}

bool LoadGame(int32_t slot) {
  std::optional<LoadedSave> loaded = ReadSaveFile(slot);
  if (!loaded) return false;
  SavedState& state = loaded->state;
  // A position beyond the script is reported before anything changes.
  SeekScriptLineAndColon(loaded->lines, loaded->colons);
  StopSoundForLoad();
  // The page text is not saved, so its length starts again at 0.
  state.lookback.currentPageLength = 0;
  saveStateSeams.lookback.restore(state.lookback);
  GuardWindowEffect(state.text);
  RestoreScript(state);
  saveStateSeams.clickCursors.restore(state.text.cursorImageNames);
  saveStateSeams.rightClickMenu.restoreMode(state.text.rightClickMenuMode);
  saveStateSeams.textWindow.restore(state.text);
  RestoreOverlayState(state.overlays);
  RestoreScene(slot, state);
  saveStateSeams.buttons.restoreBtndef(state.text.btndefName);
  RestoreDevices(state);
  ComposeWholeScreen();
  PlayEffect(kPlainEffect, 0, nullptr, nullptr);
  TakeSavePoint(script.scriptPos);
  if (loadState.loadGosubOn) {
    if (callStack.depth > kCallStackCapacity - 1) ReportError(kCaptionStackError, kLoadGosubOverflow);
    callStack.entries[callStack.depth++] = script.scriptPos;
    JumpToLabel(loadState.loadGosubLabel.c_str());
  }
  return true;
}
