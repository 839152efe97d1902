// The row kernels' entry points: each call runs the form of the widest level
// that LimitBlendKernels allows, the processor runs and the level's table has.
#include "graphics/kernels/blend_rows.h"

#include <cstring>

#include "graphics/kernels/blend_row_forms.h"

using namespace row_kernels;

namespace {

// The level cap that each CpuHas test reads on every call, so a LimitBlendKernels change takes
// effect at the next kernel call; it starts at the widest level.
BlendKernels kernelLimit = kWidestBlendKernels;

#if defined(__x86_64__) || defined(__i386__)
// Defined only on x86, so elsewhere the #if tests see an undefined macro as 0 and Widest falls
// straight to the portable table.
#define OMBREL_X86_KERNELS 1

// The processor is asked once, through the function-local static, while the cap is compared on
// every call.
bool CpuHasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has && kernelLimit >= BlendKernels::kAvx2;
}
bool CpuHasAvx512() {
  static const bool has = __builtin_cpu_supports("avx512bw");
  return has && kernelLimit >= BlendKernels::kAvx512;
}
bool CpuHasVbmi() {
  // The byte-permute level needs all four features, since its forms use each of them.
  static const bool has = __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl") &&
                          __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("bmi2");
  return has && kernelLimit >= BlendKernels::kAvx512Vbmi;
}
#endif

// The form of entry kEntry, widest level first.
template <auto kEntry>
auto Widest() {
#if OMBREL_X86_KERNELS
  // Takes the first level whose test passes and whose entry is non-null. For example, on an
  // AVX2-only processor the two AVX-512 tests fail and the AVX2 entry is used. If no level
  // matches, the portable table, which fills every entry, ends the search.
  if (CpuHasVbmi() && kAvx512VbmiRows.*kEntry) return kAvx512VbmiRows.*kEntry;
  if (CpuHasAvx512() && kAvx512Rows.*kEntry) return kAvx512Rows.*kEntry;
  if (CpuHasAvx2() && kAvx2Rows.*kEntry) return kAvx2Rows.*kEntry;
#endif
  return kPortableRows.*kEntry;
}

}  // namespace

void LimitBlendKernels(BlendKernels limit) { kernelLimit = limit; }

bool ProcessorRunsBlendKernels(BlendKernels level) {
#if OMBREL_X86_KERNELS
  // The cap is lifted while testing so that the answer reflects the processor alone. With the cap
  // at kPortable, CpuHasAvx2 would otherwise report false even on an AVX2 machine.
  const BlendKernels saved = kernelLimit;
  kernelLimit = kWidestBlendKernels;
  bool runs = true;
  // The tests are chained: a level needs the features of each narrower level as well.
  if (level >= BlendKernels::kAvx2) runs = CpuHasAvx2();
  if (level >= BlendKernels::kAvx512) runs = runs && CpuHasAvx512();
  if (level >= BlendKernels::kAvx512Vbmi) runs = runs && CpuHasVbmi();
  kernelLimit = saved;
  return runs;
#else
  // Off x86 the portable forms are the only ones built.
  return level == BlendKernels::kPortable;
#endif
}
BlendKernels BlendKernelLimit() { return kernelLimit; }

bool BlendKernelsUseAvx512Vbmi() {
#if OMBREL_X86_KERNELS
  // Reflects the cap as well as the processor, so other files' vector paths change with
  // LimitBlendKernels.
  return CpuHasVbmi();
#else
  return false;
#endif
}
bool BlendKernelsUseAvx2() {
#if OMBREL_X86_KERNELS
  return CpuHasAvx2();
#else
  return false;
#endif
}

// Each entry point repeats the level choice per call, so a limit change affects every later row.
void BlendRowWeighted(uint8_t* out, const uint8_t* x, const uint8_t* y, const uint8_t* w, size_t count) {
  Widest<&RowKernels::weighted>()(out, x, y, w, count);
}
void BlendRowConstant(uint8_t* dst, const uint8_t* src, size_t count, int a) {
  Widest<&RowKernels::constant>()(dst, src, count, a);
}
void AddRowMasked(uint8_t* dst, const uint8_t* src, const uint8_t* m, size_t count, int a) {
  Widest<&RowKernels::addMasked>()(dst, src, m, count, a);
}
void SelectRow(uint8_t* dst, const uint8_t* src, const uint8_t* w, size_t count) {
  Widest<&RowKernels::select>()(dst, src, w, count);
}
void KeyCopyRow24(uint8_t* dst, const uint8_t* src, size_t pixels, uint32_t key) {
  Widest<&RowKernels::keyCopyRow>()(dst, src, pixels, key);
}
void KeyBlendRow24(uint8_t* dst, const uint8_t* src, size_t pixels, uint32_t key, int a) {
  Widest<&RowKernels::keyBlendRow>()(dst, src, pixels, key, a);
}
void KeyAddRow24(uint8_t* dst, const uint8_t* src, size_t pixels, uint32_t key, int a) {
  Widest<&RowKernels::keyAddRow>()(dst, src, pixels, key, a);
}
void KeyCopyRows24(const KeyedRows& r, uint32_t key) { Widest<&RowKernels::keyCopyRows>()(r, key); }
void KeyBlendRows24(const KeyedRows& r, uint32_t key, int a) { Widest<&RowKernels::keyBlendRows>()(r, key, a); }
void BlendRowByMask(uint8_t* dst, const uint8_t* src, const uint8_t* mask, size_t pixels, int a) {
  Widest<&RowKernels::blendByMask>()(dst, src, mask, pixels, a);
}
void AddRowByMask(uint8_t* dst, const uint8_t* src, const uint8_t* mask, size_t pixels, int a) {
  Widest<&RowKernels::addByMask>()(dst, src, mask, pixels, a);
}
void AddTextRow(uint8_t* dst, const uint8_t* src, const uint8_t* mask, size_t pixels, int a) {
  Widest<&RowKernels::addText>()(dst, src, mask, pixels, a);
}
void BlendRowsByMask(const MaskedRows& r, int a) { Widest<&RowKernels::blendRowsByMask>()(r, a); }
void AddTextRows(const MaskedRows& r, int a) { Widest<&RowKernels::addTextRows>()(r, a); }
void PaletteCopyRow8(uint8_t* dst, const uint8_t* indices, size_t pixels, const uint8_t* palette,
                     const PalettePlanes* planes, int key) {
  Widest<&RowKernels::paletteCopyRow>()(dst, indices, pixels, palette, planes, key);
}
void PaletteBlendRow8(uint8_t* dst, const uint8_t* indices, size_t pixels, const uint8_t* palette,
                      const PalettePlanes* planes, int key, int a) {
  Widest<&RowKernels::paletteBlendRow>()(dst, indices, pixels, palette, planes, key, a);
}
void ByteKeyCopyRows24(const KeyedRows& r, uint8_t v) { Widest<&RowKernels::byteKeyCopyRows>()(r, v); }
void ByteKeyBlendRows24(const KeyedRows& r, uint8_t v, int a) { Widest<&RowKernels::byteKeyBlendRows>()(r, v, a); }

// The channel planes are filled on every build, read from the four-byte entries (blue, green, red,
// spare).
void BuildPalettePlanes(const uint8_t* palette, PalettePlanes* planes) {
  for (int i = 0; i < 256; ++i) {
    planes->blue[i] = palette[i * 4];
    planes->green[i] = palette[i * 4 + 1];
    planes->red[i] = palette[i * 4 + 2];
  }
  // Only the AVX2 palette form reads slots. When the byte-permute form is in use or AVX2 is off,
  // building them would be wasted work.
  planes->hasSlots = BlendKernelsUseAvx2() && !BlendKernelsUseAvx512Vbmi();
  if (!planes->hasSlots) return;
  static_assert(kPaletteSlotBytes == 16 && kColourInSlot == 8, "a slot is a word of zeros and the colour's word");
  for (int i = 0; i < 256; ++i) {
    uint32_t quad;
    std::memcpy(&quad, palette + i * 4, 4);
    // A slot is a zero word followed by the colour's three bytes over zeros. On little-endian x86
    // a load at 8 - s, for example 5 with s = 3, puts the colour in bytes 3..5 with zeros around
    // it, ready to be or-ed.
    const uint64_t slot[2] = {0, quad & 0xFFFFFFu};
    std::memcpy(planes->slots + i * kPaletteSlotBytes, slot, sizeof slot);
  }
  // Loads from the last slot run past it, so the padding is zeroed. Those reads then add nothing
  // to the or-ed words.
  std::memset(planes->slots + 256 * kPaletteSlotBytes, 0, sizeof planes->slots - 256 * kPaletteSlotBytes);
}
