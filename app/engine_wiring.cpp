// The engine put together: the seams' bindings and the order of the full
// start's and the reset's steps, each written once.
#include "app/engine_wiring.h"

#include "app/debug_window.h"
#include "app/engine_startup.h"
#include "app/env_data.h"
#include "app/menu_bar.h"
#include "app/persist_bindings.h"
#include "core/input_flags.h"
#include "core/report_error.h"
#include "graphics/layer_plugins.h"
#include "interpreter/error_text.h"
#include "interpreter/seams.h"
#include "media/sound_services.h"
#include "textwindow/button_set.h"
#include "textwindow/choices.h"
#include "textwindow/lookback_viewer.h"
#include "textwindow/menu_dialogs.h"
#include "textwindow/right_click_settings.h"
#include "textwindow/text_sprites.h"
#include "textwindow/text_window.h"
#include "textwindow/text_window_seams.h"

namespace {

using Step = void (*)();

constexpr Step kFullStartSteps[] = {
    ApplyTextFullStartDefaults,        // the message window's look and text settings
    ApplyLookbackFullStartDefaults,    // the lookback viewer's colours and voice
    ApplySpriteFontFullStartDefaults,  // the sprite font
    ApplyChoiceFullStartDefaults,      // choices and their colours
    ApplyMenuFullStartDefaults,        // the look of the menu dialogs
    ApplySystemMenuFullStartDefaults,  // what a right click does
    ApplyMenuBarFullStartDefaults,     // no script menu bar yet
};

constexpr Step kResetSteps[] = {
    ResetSoundForEngine,       // silence, the fades' start values, the sound thread
    ResetTextWindowForEngine,  // the message window and both click cursors
    ResetButtonSetForEngine,   // the button set
    ResetSystemMenuForEngine,  // the right-click menu's mode
};

}  // namespace

void BindEngineSeams() {
  BindTextWindowSeams();
  interpreterSeams.resetEngine = ResetEngine;
  BindPersistSubsystem();
  InstallMenuBar();
  BindEnvData();
  BindDebugWindow();
  errorReportSeams.composeText = ComposeScriptErrorText;
  errorReportSeams.finalizeLayers = FinalizeLayers;
  errorReportSeams.silenceAllSound = SilenceAllSound;
}

void RunFullStartSteps() {
  for (Step step : kFullStartSteps) step();
}

void RunResetSteps() {
  for (Step step : kResetSteps) step();
}
