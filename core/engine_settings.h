// Settings of this engine that a game cannot change: scrambling keys, marker
// file names, the lock and temporary folder names. One header keeps them so
// that they are easy to find and never scattered through the code.
#pragma once

#include <cstdint>

namespace engine_settings {

// The single-instance lock and the private temporary folder.
inline constexpr const char* kInstanceLockName = "MutexDesu2";
inline constexpr const char* kTempFolderName = "Ombr";
// Present in the game folder at start: the version box becomes an editor
// that sets any numeric variable.
inline constexpr const char* kVariableEditorMarkerFile = "ombrvaredit.dbg";

}  // namespace engine_settings

// One-byte keys of the scrambled single-file script ("omscript.zat" and
// "omscript.dat"); the second is also the key of the name logs and of the
// scrambled CSV modes.
namespace engine_settings {
inline constexpr uint8_t kScriptZatKey = 0x5A;
inline constexpr uint8_t kScriptDatKey = 0x3F;
}  // namespace engine_settings

// The scrambled CSV modes "rc" and "wc" share the key of "omscript.dat";
// getreg reads its values from this read-only file of the game folder,
// written like an INI file: "[Software\Maker\Game]" sections of "name=value".
namespace engine_settings {
inline constexpr uint8_t kCsvScrambleKey = kScriptDatKey;
inline constexpr const char* kRegistryStoreFile = "ombrreg.ini";
}  // namespace engine_settings

// chkdbg reports whether this developer marker lies in the game folder.
namespace engine_settings {
inline constexpr const char* kDebugMarkerFile = "ombrdebug.dbg";
}  // namespace engine_settings
