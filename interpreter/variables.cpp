// Variable, alias and array tables with the limit checks that keep a script
// from reaching outside them.
#include "interpreter/variables.h"

#include <cstring>

#include "core/error_captions.h"

namespace {

constexpr const char* kUndeclaredArray =
    "\x96\xA2\x90\xE9\x8C\xBE\x82\xCC\x94z\x97\xF1\x95\xCF\x90\x94\x82\xF0\x8Eg\x82\xA2\x82\xDC\x82\xB5\x82\xBD\x81"
    "B";  // 未宣言の配列変数を使いました。
// 配列変数の二重宣言です。
constexpr const char* kDoubleDeclaration =
    "\x94z\x97\xF1\x95\xCF\x90\x94\x82\xCC\x93\xF1\x8F" "d\x90\xE9\x8C\xBE\x82\xC5\x82\xB7\x81" "B";
constexpr const char* kWrongIndexCount =
    "\x94z\x97\xF1\x82\xCC\x93Y\x8E\x9A\x8Ew\x92\xE8\x82\xAA\x8A\xD4\x88\xE1\x82\xC1\x82\xC4\x82\xA2\x82\xDC\x82\xB7"
    "\x81" "B";  // 配列の添字指定が間違っています。
constexpr const char* kVariableOutOfRange =
    "\x95\xCF\x90\x94\x94\xD4\x8D\x86%d\x82\xCD" "0\x81`4095\x82\xCC\x94\xCD\x88\xCD\x82\xC9\x82\xA0\x82\xE8\x82\xDC"
    "\x82\xB9\x82\xF1\x81" "B";  // 変数番号%dは0～4095の範囲にありません。
constexpr const char* kTooManyArrays =
    "\x94z\x97\xF1\x95\xCF\x90\x94\x82\xCD" "4096\x8C\xC2\x82\xDC\x82\xC5\x82\xB5\x82\xA9\x90\xE9\x8C\xBE\x82\xC5\x82"
    "\xAB\x82\xDC\x82\xB9\x82\xF1\x81" "B";  // 配列変数は4096個までしか宣言できません。
// 配列の次元は20までです。
constexpr const char* kTooManyDims =
    "\x94z\x97\xF1\x82\xCC\x8E\x9F\x8C\xB3\x82\xCD" "20\x82\xDC\x82\xC5\x82\xC5\x82\xB7\x81" "B";
constexpr const char* kNegativeMaximum =
    "\x94z\x97\xF1\x82\xCC\x8D\xC5\x91\xE5\x92l%d\x82\xAA\x95\x89\x82\xC5\x82\xB7\x81" "B";  // 配列の最大値%dが負です。
constexpr const char* kArrayTooLarge =
    "\x94z\x97\xF1\x82\xCC\x97v\x91" "f\x90\x94\x82\xAA\x91\xE5\x82\xAB\x82\xB7\x82\xAC\x82\xDC\x82\xB7\x81"
    "B";  // 配列の要素数が大きすぎます。
constexpr const char* kTooManyAliases =
    "\x83G\x83" "C\x83\x8A\x83" "A\x83X\x82\xCD" "10000\x8C\xC2\x82\xDC\x82\xC5\x82\xB5\x82\xA9\x90\xE9\x8C\xBE\x82\xC5"
    "\x82\xAB\x82\xDC\x82\xB9\x82\xF1\x81" "B";  // エイリアスは10000個までしか宣言できません。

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
const bool boundsOff = (std::memset(numVarUpper, 0xFF, sizeof numVarUpper),
                        std::memset(numVarLower, 0xFF, sizeof numVarLower), true);
}  // namespace

void ReportVariableOutOfRange(int32_t number) { ReportErrorFormat(kCaptionError, kVariableOutOfRange, number); }

namespace {
// The variables that ever got bounds since the full start: the clamp runs
// after every numeric store, so it walks these instead of all 4096.
int32_t boundedVars[kVariableCount];
bool isBounded[kVariableCount];
}  // namespace

int32_t boundedVarCount = 0;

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
    if (numVarUpper[i] == -1) continue;
    if (numVars[i] > numVarUpper[i]) numVars[i] = numVarUpper[i];
    if (numVars[i] < numVarLower[i]) numVars[i] = numVarLower[i];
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

void ClearAllVariables() {
  ClearVariables(0, kVariableCount);
  ClearIntLimits();
  numAliasCount = 0;
  strAliasCount = 0;
  arrayCount = 0;
}
