// The engine's global objects with constructors, in one translation unit so
// that they are built in this order before the program entry and destroyed in
// the reverse order after the process exits. The numbers are the rows of the
// fixed order; rows whose objects have no constructor stay in their own files,
// and rows of subsystems not built yet join here as those subsystems land.
#include "app/menu_keywords.h"
#include "archive/archive_index.h"
#include "archive/archive_settings.h"
#include "core/dll_cache.h"
#include "core/main_window.h"
#include "graphics/effects.h"
#include "graphics/image_load_settings.h"
#include "graphics/layer_plugins.h"
#include "graphics/multiply_table.h"
#include "graphics/shared_surfaces.h"
#include "interpreter/interpreter_loop.h"
#include "interpreter/labels.h"
#include "interpreter/string_log.h"
#include "interpreter/variables.h"
#include "media/sound_settings.h"
#include "persist/read_marks.h"
#include "platform/process.h"
#include "textwindow/text_log.h"
#include "textwindow/text_window.h"

namespace {

// Row 2's exit work: the single-instance lock is released after everything
// destroyed before it.
struct InstanceMutexRelease {
  ~InstanceMutexRelease() {
    platform::ReleaseInstanceLock(instanceMutex);
    instanceMutex = nullptr;
  }
};

// Row 8's exit work: the marks set since the last write are kept. Declared
// after the block, so the block is still whole when this runs.
struct ReadFlagsWriteAtExit {
  ~ReadFlagsWriteAtExit() { SaveReadFlags(); }
};

}  // namespace

// Rows 1, 20, 21, 23, 24, 25, 51 and 52 in one object: the display, new,
// background, standing, sprite, temporary, second-kind and screenshot surfaces.
SharedSurfaces sharedSurfaces;                                        // 1
platform::InstanceLock* instanceMutex = nullptr;                      // 2
static InstanceMutexRelease instanceMutexRelease;                     // 2: released at exit
static const bool multiplyTableBuilt = (BuildMultiplyTable(), true);  // 5
MenuKeywordTable menuKeywordTable;                                    // 6
ArchiveIndex archiveIndex;                                            // 7
ReadFlags readFlags;                                                  // 8
static ReadFlagsWriteAtExit readFlagsWriteAtExit;                     // 8: kidoku.dat written at exit
NameLogs nameLogs;                                                    // 17, 18: fileLog, then labelLog
DllCache dllCache;                                                    // 19
ImageLoadSettings imageLoadSettings;                                  // 37: holds the image plug-in rows
ArchiveSettings archiveSettings;                                      // 38: extractorPlugins
SoundSettings soundSettings;                                          // 39: the sound plug-in rows, with the rest
EffectState effectState;                                              // 40: holds the effect mask strings
VariableState variables;                                              // 41-45: aliases, strVars, arrayVars
LabelTable labels;                                                    // 46
LayerSlot layerSlots[kLayerSlotCount];                                // 57
LoopState loopState;                                                  // 58: hooks.defsubList
TextWindow textWindow;                                                // the message window
TextLog textLog;                                                      // the lookback store
