// The two lookups of the name logs, with the folding both sides share.
#include "interpreter/string_log.h"

#include <cstring>
#include <string>

#include "interpreter/script_buffer.h"

namespace {

// Folds into a small local buffer (labels and file names are short), or
// into a heap copy for a longer name; labels pass through here on every jump.
class FoldedName {
 public:
  explicit FoldedName(const char* name) {
    size_t length = std::strlen(name);
    char* out = length < sizeof local_ ? local_ : (heap_.resize(length), heap_.data());
    for (size_t i = 0; i <= length; ++i) {
      char c = name[i];
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      if (c == '/') c = '\\';
      out[i] = c;
    }
    text_ = out;
  }
  const char* c_str() const { return text_; }

 private:
  char local_[256];
  std::string heap_;
  const char* text_;
};

int FindFolded(const StringLog& log, const char* folded) {
  auto nameOf = [&log](int32_t row) { return log.names[row].c_str(); };
  if (log.indexedCount > log.count) {
    log.index.Clear();
    log.indexedCount = 0;
  }
  for (; log.indexedCount < log.count; ++log.indexedCount) {
    log.index.Insert(log.names[log.indexedCount].c_str(), log.indexedCount, nameOf);
  }
  return log.index.Find(folded, nameOf) >= 0 ? 1 : 0;
}

}  // namespace


int HasStringLogEntry(const StringLog& log, const char* name) { return FindFolded(log, FoldedName(name).c_str()); }

void AddStringLogEntry(StringLog& log, const char* name) {
  FoldedName folded(name);
  if (FindFolded(log, folded.c_str()) || log.count >= kStringLogCapacity) return;
  log.names[log.count++].Assign(folded.c_str());
}

void ClearStringLog(StringLog& log) {
  ++script.scriptCacheEpoch;  // the jump sites forget which labels they saw logged
  log.count = 0;
  log.index.Clear();
  log.indexedCount = 0;
}
