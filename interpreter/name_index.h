// A fixed open-addressing index from a name to its row in a table of names
// (labels, the name logs, the command table), so lookups cost one hash.
#pragma once

#include <cstdint>
#include <cstring>

uint32_t HashName(const char* name);

class NameIndex {
 public:
  // Enough for the 10,000-row tables with the probes kept short.
  static constexpr int32_t kSlots = 16384;

  NameIndex() { Clear(); }
  void Clear() {
    std::memset(slots_, 0xFF, sizeof slots_);
    size_ = 0;
  }
  int32_t size() const { return size_; }

  // The first row inserted under a name wins; `nameOf(row)` gives a row's name.
  template <class NameOf>
  void Insert(const char* name, int32_t row, NameOf nameOf) {
    uint32_t slot = HashName(name) & (kSlots - 1);
    for (; slots_[slot] >= 0; slot = (slot + 1) & (kSlots - 1)) {
      if (std::strcmp(nameOf(slots_[slot]), name) == 0) return;
    }
    slots_[slot] = row;
    ++size_;
  }

  // The row of that name, or -1.
  template <class NameOf>
  int32_t Find(const char* name, NameOf nameOf) const {
    for (uint32_t slot = HashName(name) & (kSlots - 1); slots_[slot] >= 0; slot = (slot + 1) & (kSlots - 1)) {
      if (std::strcmp(nameOf(slots_[slot]), name) == 0) return slots_[slot];
    }
    return -1;
  }

 private:
  int32_t slots_[kSlots];
  int32_t size_ = 0;
};
