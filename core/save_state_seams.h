// Where saves meet state owned by subsystems built elsewhere: one entry per
// owner, each with a capture (live state into the save) and a restore (the
// loaded save into live state).
//
// Owners and what they bind:
//   textWindow  text window, text engine, ruby, buttons, click cursors
//               (SavedTextWindow); restore does LoadGame's cursor reload,
//               window image reload, text-layer clear and button image.
//   lookback    the lookback store's page flags, pages and tags
//               (SavedLookback); capture fills the block fields,
//               captureLists the pages and tags at the first save of a save
//               point, restore empties the store and pushes the loaded lists.
//   overlays    bar and number overlays (SavedOverlays).
//   sound       music state beyond the MainWindow's names (SavedSound);
//               stopForLoad silences everything before a load, restart plays
//               the loaded devices and music again.
//   settings    the shell's player settings: saveEnvData writes "envdata"
//               in SavePersistentData's order.
//   clickCursors, rightClickMenu, buttons
//               fields of SavedTextWindow that the click waits, the system
//               menu and the button sets own: the cursor image names (restore
//               loads the cursors, the built-in pair when the first name is
//               empty), the right-click menu mode, and the `btndef` image name
//               (restore loads the button image when the name is not empty).
// The engine binds the text window, lookback, overlay and sound entries at
// start (BindPersistSubsystem). Defaults: a capture writes what an engine reset
// leaves (so the block has the layout and the values a fresh game would
// have); a restore and the sound entries do nothing. Tests bind recorders.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/saved_state.h"

struct SaveStateSeams {
  struct TextWindow {
    void (*capture)(SavedTextWindow& out);
    void (*restore)(const SavedTextWindow& in);
  } textWindow;
  struct Lookback {
    void (*capture)(SavedLookback& out);
    void (*captureLists)(std::vector<std::string>& pages, std::vector<std::string>& tags);
    void (*restore)(const SavedLookback& in);
    // The most pages the store keeps now (maxkaisoupage), which bounds the
    // size of a save file worth reading.
    int32_t (*pageLimit)();
  } lookback;
  struct Overlays {
    void (*capture)(SavedOverlays& out);
    void (*restore)(const SavedOverlays& in);
  } overlays;
  struct Sound {
    void (*capture)(SavedSound& out);
    // The voice plays through the music player now (item 15 at load).
    bool (*voiceOnBgmChannel)();
    void (*stopForLoad)();
    // Step 18 of a load: the MainWindow's CD, MIDI, wave and music names and
    // loop flags are already restored; `in` holds the rest.
    void (*restart)(const SavedSound& in);
  } sound;
  struct Settings {
    void (*saveEnvData)();
  } settings;
  struct ClickCursors {
    void (*capture)(std::string (&names)[2]);
    void (*restore)(const std::string (&names)[2]);
  } clickCursors;
  struct RightClickMenu {
    int32_t (*captureMode)();
    void (*restoreMode)(int32_t mode);
  } rightClickMenu;
  struct Buttons {
    void (*captureBtndefName)(std::string& name);
    void (*restoreBtndef)(const std::string& name);
  } buttons;
};

extern SaveStateSeams saveStateSeams;
void ResetSaveStateSeams();
// The defaults that stand in for an owner not bound yet (for the start-up check).
std::vector<const void*> SaveStateSeamPlaceholders();
