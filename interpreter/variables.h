// The script's data: numeric and string variables with their intlimit
// bounds, numeric and string aliases, and the declared arrays.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "interpreter/string_queue.h"

inline constexpr int kVariableCount = 4096;
inline constexpr int kAliasCapacity = 10000;
inline constexpr int kArrayCapacity = 4096;
inline constexpr int kMaxArrayDims = 20;

// Indices (or, for a declaration, maxima) of one array reference.
struct ArrayIndexList {
  int32_t count = 0;
  int32_t values[kMaxArrayDims] = {};
};

// An array declared with dim: row-major, last index fastest, zero-filled.
struct ArrayVar {
  std::vector<int32_t> elements;
  int32_t count = 0;
  int32_t dimCount = 0;
  int32_t number = 0;
  int32_t maxIndex[kMaxArrayDims] = {};

  void InitArrayVar(int32_t arrayNumber, const ArrayIndexList& maxima);
  int32_t GetArrayVarElement(const ArrayIndexList& indices) const;
  void SetArrayVarElement(const ArrayIndexList& indices, int32_t value);
  // Sets (leading..., k) to values[k] for k = 0 to the last dimension's maximum.
  void FillArrayVarLastDim(const ArrayIndexList& leading, const int32_t* values);
  int32_t ElementOffset(const ArrayIndexList& indices) const;
};

// Every intlimit bound off: -1 in both bounds.
constexpr std::array<int32_t, kVariableCount> UnboundedLimits() {
  std::array<int32_t, kVariableCount> limits{};
  limits.fill(-1);
  return limits;
}

// The script's data. The tables with texts come first, in the order the
// engine constructs them.
struct VariableState {
  String strAliasNames[kAliasCapacity];
  String strAliasValues[kAliasCapacity];
  String numAliasNames[kAliasCapacity];
  String strVars[kVariableCount];
  ArrayVar arrayVars[kArrayCapacity];

  int32_t numVars[kVariableCount] = {};
  // intlimit bounds; an upper bound of -1 leaves the variable unbounded.
  // Written only through SetIntLimit, which keeps the list the clamp walks.
  std::array<int32_t, kVariableCount> numVarLower = UnboundedLimits();
  std::array<int32_t, kVariableCount> numVarUpper = UnboundedLimits();
  // Variables that got bounds since the full start (the clamp walks these).
  int32_t boundedVarCount = 0;

  int32_t numAliasValues[kAliasCapacity] = {};
  int32_t numAliasCount = 0;
  int32_t strAliasCount = 0;
  int32_t arrayCount = 0;
};

extern VariableState variables;

// Reports an error for a variable number outside 0..4095, else returns it.
[[noreturn]] void ReportVariableOutOfRange(int32_t number);
inline int32_t CheckVariableNumber(int32_t number) {
  if (number < 0 || number >= kVariableCount) ReportVariableOutOfRange(number);
  return number;
}

// Sets the bounds of one variable (number already checked).
void SetIntLimit(int32_t number, int32_t lower, int32_t upper);
// Applies the intlimit bounds; called after every numeric variable store,
// so the common case of no bounds at all costs no call.
void ClampBoundedNumVars();
inline void ClampAllNumVars() {
  if (variables.boundedVarCount > 0) ClampBoundedNumVars();
}

// Null when no array has that number.
ArrayVar* FindArrayVar(int32_t number);
int32_t ReadArrayElement(int32_t number, const ArrayIndexList& indices);
void SetArrayElement(int32_t number, const ArrayIndexList& indices, int32_t value);
void DeclareArray(int32_t number, const ArrayIndexList& maxima);

// Alias tables, searched from the first declared; null when absent.
void AddNumAlias(const char* name, int32_t value);
void AddStrAlias(const char* name, const char* value);
const int32_t* FindNumAlias(const char* name);
const String* FindStrAlias(const char* name);

// State of a full start: bounds off, aliases and arrays gone, variables zero.
void ClearAllVariables();
// Variables first..end-1 (clamped to the table): 0 and empty.
void ClearVariables(int32_t first, int32_t end);
// Every intlimit bound off.
void ClearIntLimits();
// Both alias tables emptied, names and values.
void ClearAliases();
