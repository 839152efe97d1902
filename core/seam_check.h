// The start-up check that every entry of every seam table is bound to its
// owner. A placeholder left in a table hides a missing feature behind a
// harmless default, so debug builds, and any run with OMBREL_CHECK_SEAMS set
// (the tests), refuse to play on with one.
#pragma once

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

// Every entry of `table` (every one a pointer) as the address it holds.
template <typename Table>
std::vector<const void*> SeamEntries(const Table& table) {
  static_assert(sizeof(Table) % sizeof(void*) == 0, "a seam table holds pointers only");
  std::vector<const void*> entries(sizeof(Table) / sizeof(void*));
  std::memcpy(entries.data(), &table, sizeof(Table));
  return entries;
}

// The entries of `table` (every one a pointer, to a routine or to a cell)
// that still hold one of `placeholders`, as "<name> entry <n>" counted from 0
// in declaration order.
template <typename Table>
void AddPlaceholderEntries(std::vector<std::string>& out, const char* name, const Table& table,
                           const std::vector<const void*>& placeholders) {
  const std::vector<const void*> entries = SeamEntries(table);
  for (size_t i = 0; i < entries.size(); ++i) {
    if (std::find(placeholders.begin(), placeholders.end(), entries[i]) != placeholders.end())
      out.push_back(std::string(name) + " entry " + std::to_string(i));
  }
}

// Every entry of the engine's seam tables still at its placeholder.
std::vector<std::string> UnboundSeams();
// At start-up, once every part bound its routines: in debug builds and with
// OMBREL_CHECK_SEAMS set, each unbound entry is named on standard error and
// the program ends with status 1.
void CheckSeamsBound();
