// The read-mark block: allocation at `kidokuskip`, the file in the save
// folder, the per-statement test and mark.
#include "persist/read_marks.h"

#include <algorithm>
#include <cstring>

#include "core/input_flags.h"
#include "persist/save_points.h"
#include "platform/files.h"

int32_t skipReadOnly = 1;

namespace {

constexpr const char* kReadMarksFile = "kidoku.dat";

}  // namespace

void LoadReadFlags() {
  // The block holds one bit per script byte; the file is read no further.
  std::optional<std::string> bytes = platform::ReadFileBinary(SaveFolderPath(kReadMarksFile), readFlags.bits.size());
  if (!bytes) return;
  // An empty block or file copies nothing (and the empty block has no storage).
  const size_t count = bytes->size();
  if (count > 0) std::memcpy(readFlags.bits.data(), bytes->data(), count);
}

void InitReadFlags(int32_t scriptLength) {
  SaveReadFlags();
  readFlags.bits.assign(static_cast<size_t>(std::max(scriptLength, 0)) / 8, 0);
  LoadReadFlags();
}

void SaveReadFlags() {
  if (readFlags.bits.empty()) return;
  const std::string_view bytes(reinterpret_cast<const char*>(readFlags.bits.data()), readFlags.bits.size());
  platform::WriteFileAtomic(SaveFolderPath(kReadMarksFile), bytes);
}


void NotePassAndMarkRead(int32_t offset) {
  NoteInterpreterPass();
  MarkScriptRead(offset);
}
