// Variable, alias and array tables with the limit checks that keep a script
// from reaching outside them.
#include "interpreter/variables.h"

#include <cstring>

#include "core/error_captions.h"
#include "interpreter/texts.h"

namespace {

constexpr const char* kTooManyDims = kTooManyIndices;

// Elements one array may hold (256 MiB): more could not be backed by memory
// on the machines games run on, and would end the process instead of the script.
constexpr int64_t kMaxArrayElements = int64_t{1} << 26;

}  // namespace

int32_t numVars[kVariableCount];
int32_t numVarLower[kVariableCount];
int32_t numVarUpper[kVariableCount];

int32_t numAliasValues[kAliasCapacity];
int32_t numAliasCount = 0;
int32_t strAliasCount = 0;

int32_t arrayCount = 0;

namespace {
// Runs during static initialisation. Setting every byte to 0xFF makes each bound -1, the unbounded
// mark, which ClearIntLimits sets again later.
const bool boundsOff = (std::memset(numVarUpper, 0xFF, sizeof numVarUpper),
                        std::memset(numVarLower, 0xFF, sizeof numVarLower), true);
}  // namespace

void ReportVariableOutOfRange(int32_t number) { ReportErrorFormat(kCaptionError, kVariableOutOfRange, number); }

namespace {
// The variables that ever got bounds since the full start: the clamp runs
// after every numeric store, so it walks these instead of all 4096.
int32_t boundedVars[kVariableCount];
// isBounded keeps a number from entering boundedVars twice, so boundedVarCount never exceeds
// kVariableCount.
bool isBounded[kVariableCount];
}  // namespace

int32_t boundedVarCount = 0;

// A later intlimit on the same number replaces its bounds; the number stays listed until
// ClearIntLimits.
void SetIntLimit(int32_t number, int32_t lower, int32_t upper) {
  numVarLower[number] = lower;
  numVarUpper[number] = upper;
  if (!isBounded[number]) {
    isBounded[number] = true;
    boundedVars[boundedVarCount++] = number;
  }
}

void ClampBoundedNumVars() {
  for (int32_t k = 0; k < boundedVarCount; ++k) {
    int32_t i = boundedVars[k];
    // An upper bound of -1 is the unbounded mark, so such a variable is skipped even when intlimit
    // set that value.
    if (numVarUpper[i] == -1) continue;
    // The upper bound is applied before the lower, so the lower wins when they cross: lower 10,
    // upper 5 and value 7 end as 10.
    if (numVars[i] > numVarUpper[i]) numVars[i] = numVarUpper[i];
    if (numVars[i] < numVarLower[i]) numVars[i] = numVarLower[i];
  }
}

void ArrayVar::InitArrayVar(int32_t arrayNumber, const ArrayIndexList& maxima) {
  if (maxima.count > kMaxArrayDims) ReportError(kCaptionError, kTooManyDims);
  int64_t total = 1;
  for (int k = 0; k < maxima.count; ++k) {
    if (maxima.values[k] < 0) ReportErrorFormat(kCaptionError, kNegativeMaximum, maxima.values[k]);
    // Each factor is at most 2^31 and the total is checked after every step, so the int64 product
    // cannot overflow before the limit stops it. Example: maxima [2][4] give 3 * 5 = 15 elements.
    total *= int64_t{maxima.values[k]} + 1;
    if (total > kMaxArrayElements) ReportError(kCaptionError, kArrayTooLarge);
  }
  // A descriptor is reused after a full start: its old elements go first.
  elements.clear();
  // shrink_to_fit frees the old storage before the new array is allocated.
  elements.shrink_to_fit();
  number = arrayNumber;
  dimCount = maxima.count;
  std::memcpy(maxIndex, maxima.values, sizeof maxIndex);
  count = static_cast<int32_t>(total);
  elements.assign(count, 0);
}

int32_t ArrayVar::ElementOffset(const ArrayIndexList& indices) const {
  // Offsets are row-major. Indices past dimCount are ignored and fewer are refused; with maxima
  // [2][4], indices [1][3] give 1 * 5 + 3 = 8. The element limit keeps the result within int32.
  if (indices.count < dimCount) ReportError(kCaptionError, kWrongIndexCount);
  int64_t offset = 0;
  for (int k = 0; k < dimCount; ++k) {
    int32_t index = indices.values[k];
    // The readers range-check indices; this guard keeps every other caller in bounds.
    if (index < 0 || index > maxIndex[k]) ReportError(kCaptionError, kWrongIndexCount);
    offset = offset * (int64_t{maxIndex[k]} + 1) + index;
  }
  return static_cast<int32_t>(offset);
}

int32_t ArrayVar::GetArrayVarElement(const ArrayIndexList& indices) const { return elements[ElementOffset(indices)]; }

void ArrayVar::SetArrayVarElement(const ArrayIndexList& indices, int32_t value) {
  elements[ElementOffset(indices)] = value;
}

void ArrayVar::FillArrayVarLastDim(const ArrayIndexList& leading, const int32_t* values) {
  // The leading indices fix every dimension but the last, which runs from 0 to maxIndex, so values
  // needs maxIndex + 1 entries.
  if (dimCount == 0) return;
  ArrayIndexList indices = leading;
  indices.count = dimCount;
  for (int32_t k = 0; k <= maxIndex[dimCount - 1]; ++k) {
    indices.values[dimCount - 1] = k;
    SetArrayVarElement(indices, values[k]);
  }
}

ArrayVar* FindArrayVar(int32_t number) {
  // Searches by script number in declaration order and returns null for an undeclared array.
  for (int32_t i = 0; i < arrayCount; ++i) {
    if (arrayVars[i].number == number) return &arrayVars[i];
  }
  return nullptr;
}

int32_t ReadArrayElement(int32_t number, const ArrayIndexList& indices) {
  ArrayVar* array = FindArrayVar(number);
  if (array == nullptr) ReportError(kCaptionError, kUndeclaredArray);
  return array->GetArrayVarElement(indices);
}

void SetArrayElement(int32_t number, const ArrayIndexList& indices, int32_t value) {
  ArrayVar* array = FindArrayVar(number);
  if (array == nullptr) ReportError(kCaptionError, kUndeclaredArray);
  array->SetArrayVarElement(indices, value);
}

void DeclareArray(int32_t number, const ArrayIndexList& maxima) {
  if (FindArrayVar(number) != nullptr) ReportError(kCaptionError, kDoubleDeclaration);
  if (arrayCount >= kArrayCapacity) ReportError(kCaptionError, kTooManyArrays);
  arrayVars[arrayCount].InitArrayVar(number, maxima);
  // The count rises only after InitArrayVar has passed its checks.
  ++arrayCount;
}

void AddNumAlias(const char* name, int32_t value) {
  if (numAliasCount >= kAliasCapacity) ReportError(kCaptionError, kTooManyAliases);
  numAliasNames[numAliasCount].Assign(name);
  numAliasValues[numAliasCount] = value;
  ++numAliasCount;
}

void AddStrAlias(const char* name, const char* value) {
  if (strAliasCount >= kAliasCapacity) ReportError(kCaptionError, kTooManyAliases);
  strAliasNames[strAliasCount].Assign(name);
  strAliasValues[strAliasCount].Assign(value);
  ++strAliasCount;
}

const int32_t* FindNumAlias(const char* name) {
  for (int32_t i = 0; i < numAliasCount; ++i) {
    const char* candidate = numAliasNames[i].c_str();
    // Comparing the first byte rejects most names before strcmp; the first match wins, and the
    // pointer points into the fixed table.
    if (candidate[0] == name[0] && std::strcmp(candidate, name) == 0) return &numAliasValues[i];
  }
  return nullptr;
}

const String* FindStrAlias(const char* name) {
  for (int32_t i = 0; i < strAliasCount; ++i) {
    const char* candidate = strAliasNames[i].c_str();
    if (candidate[0] == name[0] && std::strcmp(candidate, name) == 0) return &strAliasValues[i];
  }
  return nullptr;
}

void ClearVariables(int32_t first, int32_t end) {
  // The range is clamped to the table and excludes end: ClearVariables(-5, 10) clears 0 to 9.
  // Empty strings are not assigned again.
  first = first < 0 ? 0 : first;
  end = end > kVariableCount ? kVariableCount : end;
  for (int32_t i = first; i < end; ++i) {
    numVars[i] = 0;
    if (!strVars[i].empty()) strVars[i].Assign(nullptr);
  }
}

void ClearIntLimits() {
  std::memset(numVarUpper, 0xFF, sizeof numVarUpper);
  std::memset(numVarLower, 0xFF, sizeof numVarLower);
  // Also empties the bounded list, so the clamp walks nothing until intlimit runs again.
  std::memset(isBounded, 0, sizeof isBounded);
  boundedVarCount = 0;
}

void ClearAliases() {
  for (int i = 0; i < kAliasCapacity; ++i) {
    numAliasNames[i].Assign(nullptr);
    numAliasValues[i] = 0;
    strAliasNames[i].Assign(nullptr);
    strAliasValues[i].Assign(nullptr);
  }
  numAliasCount = 0;
  strAliasCount = 0;
}

// Alias and array counts are reset, but their names and elements stay until overwritten;
// InitArrayVar frees a reused descriptor's elements.
void ClearAllVariables() {
  ClearVariables(0, kVariableCount);
  ClearIntLimits();
  numAliasCount = 0;
  strAliasCount = 0;
  arrayCount = 0;
}
