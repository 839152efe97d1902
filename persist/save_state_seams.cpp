// Default entries of the save seams: captures give reset values, restores
// and the sound entries do nothing.
#include "persist/save_state_seams.h"

#include "shell/main_window.h"

namespace {

// The default window spans the whole screen: right and bottom edges come from the screen size.
void CaptureTextWindowDefaults(SavedTextWindow& out) {
  out = SavedTextWindow{};
  out.textWindowRight = screenWidth;
  out.textWindowBottom = screenHeight;
}
void CaptureLookbackDefaults(SavedLookback& out) { out = SavedLookback{}; }
// Both lists emptied, so a save appends two counts of 0.
void NoLists(std::vector<std::string>& pages, std::vector<std::string>& tags) {
  pages.clear();
  tags.clear();
}
void CaptureOverlayDefaults(SavedOverlays& out) { out = SavedOverlays{}; }
void CaptureSoundDefaults(SavedSound& out) { out = SavedSound{}; }
// Restore seam that ignores the values it is given.
template <typename T>
void RestoreNothing(const T&) {}
bool NoVoiceOnBgm() { return false; }
void Nothing() {}

// Every seam has an entry here, so calls through saveStateSeams need no null test.
constexpr SaveStateSeams kDefaultSaveStateSeams{
    .textWindow = {.capture = CaptureTextWindowDefaults, .restore = RestoreNothing<SavedTextWindow>},
    .lookback = {.capture = CaptureLookbackDefaults, .captureLists = NoLists,
                 .restore = RestoreNothing<SavedLookback>},
    .overlays = {.capture = CaptureOverlayDefaults, .restore = RestoreNothing<SavedOverlays>},
    .sound = {.capture = CaptureSoundDefaults, .voiceOnBgmChannel = NoVoiceOnBgm, .stopForLoad = Nothing,
              .restart = RestoreNothing<SavedSound>},
    .settings = {.saveEnvData = Nothing},
};

}  // namespace

SaveStateSeams saveStateSeams = kDefaultSaveStateSeams;

// Replaces every installed entry with the defaults above.
void ResetSaveStateSeams() { saveStateSeams = kDefaultSaveStateSeams; }
