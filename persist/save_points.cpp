// CaptureSaveState and WriteSaveFile: the save point's memory image, the lists
// appended once per save point, and the slot files replaced atomically.
#include "persist/save_points.h"

#include <algorithm>
#include <cstring>

#include "core/main_window.h"
#include "core/plugin_results.h"
#include "core/save_state_seams.h"
#include "graphics/effects.h"
#include "graphics/layer_state.h"
#include "graphics/overlay_save.h"
#include "graphics/shared_surfaces.h"
#include "interpreter/call_stack.h"
#include "interpreter/interpreter_loop.h"
#include "interpreter/script_buffer.h"
#include "interpreter/variables.h"
#include "media/sound_save.h"
#include "persist/read_marks.h"
#include "platform/files.h"

SavePoints savePoints;

namespace {

// The background spec whose picture only the slot's "save%d.ss" keeps.
constexpr const char* kBackgroundCopyName = "*bgcpy";
// A sprite of this spec is saved as unused.
constexpr const char* kBacklogSpriteSpec = "bklg";

void CopyDib(const Dib& from, Dib& to) {
  to.FreeBitmap();
  if (!from.HasBitmap() || from.BitCount() != 24) return;
  if (!to.CreateEmptyDib(from.width, from.height, 24)) return;
  std::memcpy(to.bits, from.bits, static_cast<size_t>(from.Stride()) * from.height);
}

// Position and lists behind the block, as the first save of a save point
// finds them.
void AppendListsAndPosition() {
  SaveStream& s = savePoints.saveStream;
  std::vector<std::string>& pages = savePoints.state.lookback.pages;
  std::vector<std::string>& tags = savePoints.state.lookback.tags;
  saveStateSeams.lookback.captureLists(pages, tags);
  s.WriteInt(static_cast<int32_t>(pages.size()));
  for (const std::string& page : pages) s.WriteString(page);
  s.WriteInt(static_cast<int32_t>(tags.size()));
  for (const std::string& tag : tags) s.WriteString(tag);
  int32_t lines = 0, colons = 0;
  GetScriptLineAndColon(savePoints.savePoint, &lines, &colons);
  s.WriteInt(lines);
  s.WriteInt(colons);
}

bool WriteSlotFiles(int32_t slot, std::string_view suffix) {
  if (!savePoints.captured) return false;
  CompletePendingSavePoint();
  if (!savePoints.listsAppended) {
    savePoints.listsAppended = 1;
    AppendListsAndPosition();
  }
  std::string image(savePoints.saveStream.Image());
  image.append(suffix);
  if (!platform::WriteFileAtomic(SaveSlotPath(slot, "dat"), image)) return false;
  // The picture follows the saved block's background, which is what a load reads.
  const std::string screenshot = SaveSlotPath(slot, "ss");
  if (savePoints.state.backgroundName == kBackgroundCopyName && savePoints.backgroundCopy.HasBitmap()) {
    savePoints.backgroundCopy.SaveBmpFile(screenshot);
  } else {
    platform::RemoveFile(screenshot);
  }
  return true;
}

// Statements after which the next pass surely takes a save point again:
// blanks, separators, comments and labels, and commands that only compute,
// jump or read the clock (they never wait, show text, switch saving off,
// save or load). Such a pass need not serialise the state.
constexpr const char* kComputingCommands[] = {
    "add", "atoi", "cmp", "dec", "div", "for", "gettimer", "goto", "gosub", "if", "inc", "itoa", "jumpb",
    "jumpf", "len", "mid", "mod", "mov", "mul", "next", "notif", "resettimer", "return", "rnd", "rnd2", "skip",
    "sub",
};

bool StatementKeepsSavePoints(int32_t at) {
  const unsigned char first = ScriptByte(at);
  switch (first) {
    case '\t':
    case '\n':
    case ' ':
    case ':':
    case ';':
    case '*':
      return true;
    default:
      break;
  }
  char name[12];
  size_t length = 0;
  for (;;) {
    const unsigned char c = ScriptByte(at + static_cast<int32_t>(length));
    const bool word = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!word) break;
    if (length + 1 >= sizeof name) return false;
    name[length++] = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  name[length] = '\0';
  if (length == 0) return false;
  for (const char* command : kComputingCommands) {
    if (std::strcmp(command, name) == 0) return true;
  }
  return false;
}

// The answer by script position: every pass at a page start asks, so a loop
// asks the same few positions again and again. Direct-mapped like the
// dispatcher's command sites; a new script or a changed buffer bumps the epoch.
struct PassSite {
  int32_t at = -1;
  uint32_t epoch = 0;
  bool keeps = false;
};
constexpr int32_t kPassSites = 4096;
PassSite passSites[kPassSites];

// Out of line, so that the answer from the table needs no stack frame.
[[gnu::noinline]] bool LearnPassKeepsSavePoints(PassSite& site, int32_t at) {
  site = {at, script.scriptCacheEpoch, StatementKeepsSavePoints(at)};
  return site.keeps;
}

inline bool PassKeepsSavePoints(int32_t at) {
  PassSite& site = passSites[at & (kPassSites - 1)];
  if (site.at != at || site.epoch != script.scriptCacheEpoch) return LearnPassKeepsSavePoints(site, at);
  return site.keeps;
}

// The save point at `position`: only recorded when the next pass surely
// replaces it, else taken in full.
inline void CaptureSaveStateAt(int32_t position) {
  if (PassKeepsSavePoints(position)) {
    // The next pass takes a save point again and replaces this one, so this
    // one is only recorded; it is serialised if something needs it first.
    savePoints.pending = true;
    savePoints.pendingPosition = position;
    savePoints.captured = true;
    return;
  }
  TakeSavePoint(position);
}

}  // namespace

std::string SaveFolderPath(std::string_view name) {
  std::string path;
  if (engineRecord.saveDir[0] != '\0') {
    path = engineRecord.saveDir;
    path += '\\';
  }
  path += name;
  return path;
}

std::string SaveSlotPath(int32_t slot, std::string_view extension) {
  return SaveFolderPath("save" + std::to_string(slot) + "." + std::string(extension));
}

SaveBlockShape CurrentBlockShape() {
  SaveBlockShape shape;
  shape.globalBorder = script.globalBorder;
  for (int32_t i = 0; i < variables.arrayCount; ++i) {
    shape.arrayCounts.push_back(static_cast<int32_t>(variables.arrayVars[i].elements.size()));
  }
  return shape;
}

void GatherLiveState(SavedState& state) {
  state.version = 1;
  saveStateSeams.textWindow.capture(state.text);
  saveStateSeams.clickCursors.capture(state.text.cursorImageNames);
  state.text.rightClickMenuMode = saveStateSeams.rightClickMenu.captureMode();
  saveStateSeams.buttons.captureBtndefName(state.text.btndefName);
  saveStateSeams.lookback.capture(state.lookback);
  CaptureOverlayState(state.overlays);
  CaptureMusicState(state.sound);

  state.backgroundName = layerState.backgroundName;
  for (int i = 0; i < kSavedStandingCount; ++i) {
    state.standingNames[i] = layerState.scene.standingNames[i];
    state.standingX[i] = layerState.standingX[i];
    state.standingY[i] = layerState.standingY[i];
    state.savePointStanding[i] = savePoints.savePointStanding[i];
    state.savePointStanding[kSavedStandingCount + i] = savePoints.savePointStanding[kSavedStandingCount + i];
  }
  for (int n = 0; n < kSavedSpriteCount; ++n) {
    SavedSprite& out = state.sprites[n];
    if (std::strcmp(layerState.spriteNames[n], kBacklogSpriteSpec) == 0) {
      out.spec.clear();
    } else {
      out.spec = layerState.spriteNames[n];
    }
    out.x = layerState.scene.spriteX[n];
    out.y = layerState.scene.spriteY[n];
    out.visible = layerState.spriteVisible[n];
    out.cell = savePoints.savePointSpriteCell[n];
    out.alpha = savePoints.savePointSpriteAlpha[n];
  }
  for (int n = 0; n < kSavedSprite2Count; ++n) {
    const Sprite2& in = sharedSurfaces.sprites2[n];
    SavedSprite2& out = state.sprites2[n];
    out.spec = in.spec;
    out.x = in.x;
    out.y = in.y;
    out.xScale = in.xScale;
    out.yScale = in.yScale;
    out.angle = in.angle;
    out.visible = in.visible;
    out.alpha = in.sprite.alpha;
    out.additive = in.additive;
  }
  state.allSpritesHidden = layerState.scene.allSpritesHidden;
  state.allSprite2Hidden = layerState.scene.allSprite2Hidden;
  state.effectSpeed = effectState.effectSpeed;
  state.monoMode = layerState.scene.monoMode;
  state.monoColorB = layerState.monoTintBlue;
  state.monoColorG = layerState.monoTintGreen;
  state.monoColorR = layerState.monoTintRed;
  state.negaMode = layerState.scene.negaMode;

  const int32_t border = CurrentBlockShape().globalBorder;
  state.numVars.assign(variables.numVars, variables.numVars + std::clamp<int32_t>(border, 0, kVariableCount));
  state.strVars.resize(state.numVars.size());
  // A load keeps no more of a string than its field holds, so no more is taken.
  for (size_t i = 0; i < state.strVars.size(); ++i)
    state.strVars[i].assign(variables.strVars[i].c_str(),
                            strnlen(variables.strVars[i].c_str(), kStringVariableCapacity - 1));
  const int32_t depth = std::clamp<int32_t>(callStack.depth, 0, kCallStackCapacity);
  state.callStack.assign(callStack.entries, callStack.entries + depth);
  state.arrayElements.clear();
  for (int32_t i = 0; i < variables.arrayCount; ++i) {
    state.arrayElements.insert(state.arrayElements.end(), variables.arrayVars[i].elements.begin(),
                               variables.arrayVars[i].elements.end());
  }
  state.inTextTag = loopState.inTextTag;

  if (mainWindow == nullptr) return;
  state.midiFileName = mainWindow->midiFileName;
  state.waveFileName = mainWindow->waveFileName;
  state.bgmFileName = mainWindow->bgmFileName;
  state.cdTrack = mainWindow->cdTrack;
  state.midiLoop = mainWindow->midiLoop;
  state.waveLoop = mainWindow->waveLoop;
  state.cdLoop = mainWindow->cdLoop;
  state.bgmLoop = mainWindow->bgmLoop;
}

void TakeSavePoint(int32_t position) {
  savePoints.pending = false;
  savePoints.saveStream.Rewind();
  savePoints.savePoint = position;
  for (int i = 0; i < kSavedStandingCount; ++i) {
    savePoints.savePointStanding[i] = sharedSurfaces.standingSurfaces[i].cell;
    savePoints.savePointStanding[kSavedStandingCount + i] = sharedSurfaces.standingSurfaces[i].alpha;
  }
  for (int n = 0; n < kSavedSpriteCount; ++n) {
    savePoints.savePointSpriteCell[n] = sharedSurfaces.sprites[n].cell;
    savePoints.savePointSpriteAlpha[n] = sharedSurfaces.sprites[n].alpha;
  }
  savePoints.listsAppended = 0;
  GatherLiveState(savePoints.state);
  SerializeGameState(savePoints.saveStream, savePoints.state, CurrentBlockShape());
  if (savePoints.state.backgroundName == kBackgroundCopyName) {
    CopyDib(sharedSurfaces.backgroundSurface.dib, savePoints.backgroundCopy);
  } else {
    savePoints.backgroundCopy.FreeBitmap();
  }
  savePoints.captured = true;
}

void CaptureSaveState() {
  savePoints.capturedThisPass = true;
  CaptureSaveStateAt(script.scriptPos);
}

void NoteStatementPass(int32_t position, bool savePoint) {
  // CaptureSaveState then NoteInterpreterPass, folded: a pass that captures
  // has nothing pending to complete.
  if (savePoint) {
    CaptureSaveStateAt(position);
  } else if (!savePoints.capturedThisPass) {
    CompletePendingSavePoint();
  }
  savePoints.capturedThisPass = false;
  MarkScriptRead(position);
}

void CompletePendingSavePoint() {
  if (savePoints.pending) TakeSavePoint(savePoints.pendingPosition);
}

void WriteSaveFile(int32_t slot) { pluginResults.getretValue = WriteSlotFiles(slot, {}) ? 0 : 1; }

void SaveGameWithText(int32_t slot, std::string_view text) {
  std::string suffix = "\"";
  suffix.append(text.substr(0, text.find('\0')));
  suffix += "\"*";
  pluginResults.getretValue = WriteSlotFiles(slot, suffix) ? 0 : 1;
}

void ResetSavePoints() { savePoints.saveEnabled = 1; }
