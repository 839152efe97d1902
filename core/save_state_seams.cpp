// Default entries of the save seams: captures give reset values, restores
// and the sound entries do nothing.
#include "core/save_state_seams.h"

#include "core/seam_check.h"

namespace {

// A value-initialised block is written, so a default capture holds what a fresh T{} has.
template <typename T>
void CaptureResetValues(T& out) {
  out = T{};
}
// Both lists are emptied, so a default save carries no lookback pages or tags.
void NoLists(std::vector<std::string>& pages, std::vector<std::string>& tags) {
  pages.clear();
  tags.clear();
}
void NoCursorNames(std::string (&names)[2]) { names[0].clear(), names[1].clear(); }
// Read from a value-initialised SavedTextWindow, so it agrees with what the default textWindow
// capture writes.
int32_t RightClickMenuModeAtReset() { return SavedTextWindow{}.rightClickMenuMode; }
template <typename T>
void RestoreNothing(const T&) {}
// The store's limit at start-up.
int32_t DefaultPageLimit() { return 16; }
bool NoVoiceOnBgm() { return false; }
void Nothing() {}
void NothingWith(int32_t) {}

// Kept as a constant so that ResetSaveStateSeams can restore every entry and
// SaveStateSeamPlaceholders can list each one for the start-up check.
constexpr SaveStateSeams kDefaultSaveStateSeams{
    .textWindow = {.capture = CaptureResetValues<SavedTextWindow>, .restore = RestoreNothing<SavedTextWindow>},
    .lookback = {.capture = CaptureResetValues<SavedLookback>, .captureLists = NoLists,
                 .restore = RestoreNothing<SavedLookback>, .pageLimit = DefaultPageLimit},
    .overlays = {.capture = CaptureResetValues<SavedOverlays>, .restore = RestoreNothing<SavedOverlays>},
    .sound = {.capture = CaptureResetValues<SavedSound>, .voiceOnBgmChannel = NoVoiceOnBgm, .stopForLoad = Nothing,
              .restart = RestoreNothing<SavedSound>},
    .settings = {.saveEnvData = Nothing},
    .clickCursors = {.capture = NoCursorNames, .restore = RestoreNothing<std::string[2]>},
    .rightClickMenu = {.captureMode = RightClickMenuModeAtReset, .restoreMode = NothingWith},
    .buttons = {.captureBtndefName = CaptureResetValues<std::string>,
                .restoreBtndef = RestoreNothing<std::string>},
};

}  // namespace

// Starts as a copy of the defaults; the engine replaces owners' entries at start and tests replace
// them with recorders.
SaveStateSeams saveStateSeams = kDefaultSaveStateSeams;

// Undoes every binding, including the engine's own, so tests can return to the defaults after
// binding recorders.
void ResetSaveStateSeams() { saveStateSeams = kDefaultSaveStateSeams; }

// Every default entry stands in for its owner.
std::vector<const void*> SaveStateSeamPlaceholders() { return SeamEntries(kDefaultSaveStateSeams); }
