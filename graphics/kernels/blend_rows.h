// Row kernels of the blitters. Every blend of the engine reduces to a weighted
// sum of two bytes by the multiply table; these do it many bytes at a time,
// with per-byte weights that carry colour keys and masks.
#pragma once

#include <cstddef>
#include <cstdint>

// The widest kernels the machine offers are used; tests and benchmarks may
// hold them back to check every form against the table. kAvx512 is AVX-512
// without the byte-permute instructions (VBMI), as many processors have it.
enum class BlendKernels { kPortable, kAvx2, kAvx512, kAvx512Vbmi };
constexpr BlendKernels kWidestBlendKernels = BlendKernels::kAvx512Vbmi;
void LimitBlendKernels(BlendKernels limit);
// Whether this processor has what the kernels of `level` need (a test of a
// level it lacks would only run a narrower one).
bool ProcessorRunsBlendKernels(BlendKernels level);
// Whether the AVX-512 byte-permute kernels are in use (other files' vector paths follow this).
bool BlendKernelsUseAvx512Vbmi();
// Whether AVX2 kernels may run: the level allows them and the processor has them.
bool BlendKernelsUseAvx2();
// The widest kernels allowed (other files' run-time choices follow it).
BlendKernels BlendKernelLimit();

// out[i] = T[w[i]][x[i]] + T[255 - w[i]][y[i]]; out may alias x or y.
void BlendRowWeighted(uint8_t* out, const uint8_t* x, const uint8_t* y, const uint8_t* w, size_t count);
// dst[i] = T[a][src[i]] + T[255 - a][dst[i]].
void BlendRowConstant(uint8_t* dst, const uint8_t* src, size_t count, int a);
// dst[i] = min(255, T[m[i]][dst[i]] + T[a][src[i]]): the text blend (a = 255: plain add).
void AddRowMasked(uint8_t* dst, const uint8_t* src, const uint8_t* m, size_t count, int a);
// dst[i] = src[i] where w[i] is 255, unchanged where it is 0.
void SelectRow(uint8_t* dst, const uint8_t* src, const uint8_t* w, size_t count);

// Copies the pixels that differ from the key, leaving the target under key pixels.
void KeyCopyRow24(uint8_t* dst, const uint8_t* src, size_t pixels, uint32_t key);

// Whole-pixel kernels in one pass; `mask` points at the mask pixels of the row
// (the blue byte m of each is the weight) and no scratch row is needed.
// w = T[255 - m][a]; out = T[w][src] + T[255 - w][dst]. With a = 255 this is
// T[m][dst] + T[255 - m][src], the unblended mask image.
void BlendRowByMask(uint8_t* dst, const uint8_t* src, const uint8_t* mask, size_t pixels, int a);
// w = T[255 - m][a]; out = min(255, dst + T[w][src]): additive mask images.
void AddRowByMask(uint8_t* dst, const uint8_t* src, const uint8_t* mask, size_t pixels, int a);
// out = min(255, T[m][dst] + T[a][src]): text sprites (a = 255: plain add).
void AddTextRow(uint8_t* dst, const uint8_t* src, const uint8_t* mask, size_t pixels, int a);
// A rectangle of rows for the mask kernels: the first row's target, source
// and mask pixels; the steps lead from a row to the next (the mask rows step
// with the source rows).
struct MaskedRows {
  uint8_t* dst;
  ptrdiff_t dstStep;
  const uint8_t* src;
  const uint8_t* mask;
  ptrdiff_t srcStep;
  size_t pixels, rows;
};
// BlendRowByMask and AddTextRow over every row of a rectangle.
void BlendRowsByMask(const MaskedRows& rows, int a);
void AddTextRows(const MaskedRows& rows, int a);
// Key pixels (0x00RRGGBB; kNoKey24: none) are skipped; others
// out = T[a][src] + T[255 - a][dst].
constexpr uint32_t kNoKey24 = 0xFFFFFFFFu;
void KeyBlendRow24(uint8_t* dst, const uint8_t* src, size_t pixels, uint32_t key, int a);
// Key pixels skipped; others out = min(255, dst + T[a][src]).
void KeyAddRow24(uint8_t* dst, const uint8_t* src, size_t pixels, uint32_t key, int a);
// A rectangle of rows for the keyed kernels, as MaskedRows without a mask.
struct KeyedRows {
  uint8_t* dst;
  ptrdiff_t dstStep;
  const uint8_t* src;
  ptrdiff_t srcStep;
  size_t pixels, rows;
};
// KeyCopyRow24 and KeyBlendRow24 over every row of a rectangle.
void KeyCopyRows24(const KeyedRows& rows, uint32_t key);
void KeyBlendRows24(const KeyedRows& rows, uint32_t key, int a);

// The palette laid out for the vector 8-bit kernels: one table per channel
// (the byte-permute form), and each colour alone amid zeros in a slot of its
// own (the AVX2 form), so that one load gives it shifted to any place of a word.
// The slots are built only while the AVX2 form is the widest in use.
constexpr size_t kPaletteSlotBytes = 16;
struct PalettePlanes {
  alignas(64) uint8_t blue[256];
  alignas(64) uint8_t green[256];
  alignas(64) uint8_t red[256];
  alignas(64) uint8_t slots[256 * kPaletteSlotBytes + 16];  // the last slot's loads read 2 bytes past it
  bool hasSlots;
};
// palette: 256 RgbQuad entries (blue, green, red, spare).
void BuildPalettePlanes(const uint8_t* palette, PalettePlanes* planes);
// Writes the palette colours of 8-bit pixels, leaving the target under pixels
// whose index is `key` (-1: none). `planes` (built from the same palette) may
// be null; the byte-permute form needs it, and the AVX2 form is faster with it.
void PaletteCopyRow8(uint8_t* dst, const uint8_t* indices, size_t pixels, const uint8_t* palette,
                     const PalettePlanes* planes, int key);
// The same with opacity: out = T[a][colour] + T[255 - a][dst].
void PaletteBlendRow8(uint8_t* dst, const uint8_t* indices, size_t pixels, const uint8_t* palette,
                      const PalettePlanes* planes, int key, int a);

// Keyed rows whose key pixels are the bytes equal to v, where no other pixel
// has v in any channel (the kept pictures of 8-bit sprites); as KeyCopyRows24
// and KeyBlendRows24 with the key v in all three channels.
void ByteKeyCopyRows24(const KeyedRows& rows, uint8_t v);
void ByteKeyBlendRows24(const KeyedRows& rows, uint8_t v, int a);
