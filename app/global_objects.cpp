// The engine's global objects with constructors, in one translation unit so
// that they are built in this order before the program entry and destroyed in
// the reverse order after the process exits. The numbers are the rows of the
// fixed order; rows whose objects have no constructor stay in their own files,
// and rows of subsystems not built yet join here as those subsystems land.
#include "app/menu_keywords.h"
#include "archive/archive_index.h"
#include "archive/extraction.h"
#include "core/dll_cache.h"
#include "core/main_window.h"
#include "graphics/effects.h"
#include "graphics/image_load_settings.h"
#include "graphics/layer_plugins.h"
#include "graphics/multiply_table.h"
#include "graphics/shared_surfaces.h"
#include "interpreter/dispatcher.h"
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

Sprite displaySurface;                                                // 1
platform::InstanceLock* instanceMutex = nullptr;                      // 2
static InstanceMutexRelease instanceMutexRelease;                     // 2: released at exit
static const bool multiplyTableBuilt = (BuildMultiplyTable(), true);  // 5
MenuKeywordTable menuKeywordTable;                                    // 6
ArchiveBucket archiveIndex[kArchiveBucketCount];                      // 7
ReadFlags readFlags;                                                  // 8
static ReadFlagsWriteAtExit readFlagsWriteAtExit;                     // 8: kidoku.dat written at exit
StringLog fileLog;                                                    // 17
StringLog labelLog;                                                   // 18
DllCache dllCache;                                                    // 19
Sprite newSurface;                                                    // 20
Sprite backgroundSurface;                                             // 21
Sprite standingSurfaces[kStandingCount];                              // 23
Sprite sprites[kSpriteCount];                                         // 24
Sprite tempSurface;                                                   // 25
String imagePlugins[kMaxImagePlugins];                                // 37
std::vector<std::string> extractorPlugins;                            // 38
std::vector<std::string> soundPlugins;                                // 39
String effectMaskStrings[kEffectCount];                               // 40
String strAliasNames[kAliasCapacity];                                 // 41
String strAliasValues[kAliasCapacity];                                // 42
String numAliasNames[kAliasCapacity];                                 // 43
String strVars[kVariableCount];                                       // 44
ArrayVar arrayVars[kArrayCapacity];                                   // 45
LabelRow labelTable[kLabelCapacity];                                  // 46
Sprite2 sprites2[kSprite2Count];                                      // 51
Sprite screenshotSurface;                                             // 52
LayerSlot layerSlots[kLayerSlotCount];                                // 57
StringQueue defsubList;                                               // 58
TextWindow textWindow;                                                // the message window
TextLog textLog;                                                      // the lookback store
