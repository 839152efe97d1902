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

void ReportVariableOutOfRange(int32_t number) { ReportErrorFormat(kCaptionError, kVariableOutOfRange, number); }

namespace {
// The variables that ever got bounds since the full start: the clamp runs
// after every numeric store, so it walks these instead of all 4096.
int32_t boundedVars[kVariableCount];
bool isBounded[kVariableCount];
}  // namespace

void SetIntLimit(int32_t number, int32_t lower, int32_t upper) {
  variables.numVarLower[number] = lower;
  variables.numVarUpper[number] = upper;
  if (!isBounded[number]) {
    isBounded[number] = true;
    boundedVars[variables.boundedVarCount++] = number;
  }
}

void ClampBoundedNumVars() {
  for (int32_t k = 0; k < variables.boundedVarCount; ++k) {
    int32_t i = boundedVars[k];
    if (variables.numVarUpper[i] == -1) continue;
    if (variables.numVars[i] > variables.numVarUpper[i]) variables.numVars[i] = variables.numVarUpper[i];
    if (variables.numVars[i] < variables.numVarLower[i]) variables.numVars[i] = variables.numVarLower[i];
  }
}

void ArrayVar::InitArrayVar(int32_t arrayNumber, const ArrayIndexList& maxima) {
  if (maxima.count > kMaxArrayDims) ReportError(kCaptionError, kTooManyDims);
  int64_t total = 1;
  for (int k = 0; k < maxima.count; ++k) {
    if (maxima.values[k] < 0) ReportErrorFormat(kCaptionError, kNegativeMaximum, maxima.values[k]);
    total *= int64_t{maxima.values[k]} + 1;
    if (total > kMaxArrayElements) ReportError(kCaptionError, kArrayTooLarge);
  }
  // A descriptor is reused after a full start: its old elements go first.
  elements.clear();
  elements.shrink_to_fit();
  number = arrayNumber;
  dimCount = maxima.count;
  std::memcpy(maxIndex, maxima.values, sizeof maxIndex);
  count = static_cast<int32_t>(total);
  elements.assign(count, 0);
}

int32_t ArrayVar::ElementOffset(const ArrayIndexList& indices) const {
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
  if (dimCount == 0) return;
  ArrayIndexList indices = leading;
  indices.count = dimCount;
  for (int32_t k = 0; k <= maxIndex[dimCount - 1]; ++k) {
    indices.values[dimCount - 1] = k;
    SetArrayVarElement(indices, values[k]);
  }
}

ArrayVar* FindArrayVar(int32_t number) {
  for (int32_t i = 0; i < variables.arrayCount; ++i) {
    if (variables.arrayVars[i].number == number) return &variables.arrayVars[i];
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
  if (variables.arrayCount >= kArrayCapacity) ReportError(kCaptionError, kTooManyArrays);
  variables.arrayVars[variables.arrayCount].InitArrayVar(number, maxima);
  ++variables.arrayCount;
}

void AddNumAlias(const char* name, int32_t value) {
  if (variables.numAliasCount >= kAliasCapacity) ReportError(kCaptionError, kTooManyAliases);
  variables.numAliasNames[variables.numAliasCount].Assign(name);
  variables.numAliasValues[variables.numAliasCount] = value;
  ++variables.numAliasCount;
}

void AddStrAlias(const char* name, const char* value) {
  if (variables.strAliasCount >= kAliasCapacity) ReportError(kCaptionError, kTooManyAliases);
  variables.strAliasNames[variables.strAliasCount].Assign(name);
  variables.strAliasValues[variables.strAliasCount].Assign(value);
  ++variables.strAliasCount;
}

const int32_t* FindNumAlias(const char* name) {
  for (int32_t i = 0; i < variables.numAliasCount; ++i) {
    const char* candidate = variables.numAliasNames[i].c_str();
    if (candidate[0] == name[0] && std::strcmp(candidate, name) == 0) return &variables.numAliasValues[i];
  }
  return nullptr;
}

const String* FindStrAlias(const char* name) {
  for (int32_t i = 0; i < variables.strAliasCount; ++i) {
    const char* candidate = variables.strAliasNames[i].c_str();
    if (candidate[0] == name[0] && std::strcmp(candidate, name) == 0) return &variables.strAliasValues[i];
  }
  return nullptr;
}

void ClearVariables(int32_t first, int32_t end) {
  first = first < 0 ? 0 : first;
  end = end > kVariableCount ? kVariableCount : end;
  for (int32_t i = first; i < end; ++i) {
    variables.numVars[i] = 0;
    if (!variables.strVars[i].empty()) variables.strVars[i].Assign(nullptr);
  }
}

void ClearIntLimits() {
  variables.numVarUpper.fill(-1);
  variables.numVarLower.fill(-1);
  std::memset(isBounded, 0, sizeof isBounded);
  variables.boundedVarCount = 0;
}

void ClearAliases() {
  for (int i = 0; i < kAliasCapacity; ++i) {
    variables.numAliasNames[i].Assign(nullptr);
    variables.numAliasValues[i] = 0;
    variables.strAliasNames[i].Assign(nullptr);
    variables.strAliasValues[i].Assign(nullptr);
  }
  variables.numAliasCount = 0;
  variables.strAliasCount = 0;
}

void ClearAllVariables() {
  ClearVariables(0, kVariableCount);
  ClearIntLimits();
  variables.numAliasCount = 0;
  variables.strAliasCount = 0;
  variables.arrayCount = 0;
}
