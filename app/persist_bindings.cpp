// The save subsystem's entries in the interpreter's seams (save points, the
// error save, read marks) and the shell's (persistent data, globals, logs).
#include "app/persist_bindings.h"
#include "core/report_error.h"

#include "graphics/overlay_save.h"
#include "interpreter/seams.h"
#include "media/sound_save.h"
#include "persist/load_game.h"
#include "persist/name_log_files.h"
#include "persist/persistent_data.h"
#include "persist/read_marks.h"
#include "persist/save_points.h"
#include "textwindow/text_window_save.h"

namespace {

// ReportError writes slot 999 from the last save point when `errorsave` is on.
constexpr int32_t kErrorSaveSlot = 999;

}  // namespace

void BindPersistSubsystem() {
  interpreterSeams.captureSaveState = CaptureSaveState;
  errorReportSeams.writeErrorSave = [] { WriteSaveFile(kErrorSaveSlot); };
  interpreterSeams.markScriptRead = NotePassAndMarkRead;
  interpreterSeams.notePass = NoteStatementPass;
  interpreterSeams.saveEnabled = &savePoints.saveEnabled;
  BindTextWindowSaveHooks();
  BindOverlaySaveHooks();
  BindSoundSaveHooks();
}

void ResetPersistState() {
  ResetSavePoints();
  gameLoaded = 0;
}
