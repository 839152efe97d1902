// OMBREL_KERNEL_LEVEL=portable|avx2|avx512|avx512vbmi holds the pixel kernels
// to that level for the whole benchmark run, so one machine gives the figures
// of the narrower machines players own (unset: the widest the processor has;
// avx512 is AVX-512 without the byte-permute instructions).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "graphics/kernels/blend_rows.h"
#include "graphics/layer_screen_filters.h"

namespace {

const bool kernelLevelApplied = [] {
  const char* level = std::getenv("OMBREL_KERNEL_LEVEL");
  if (level == nullptr || *level == '\0') return false;
  if (std::strcmp(level, "portable") == 0) {
    LimitBlendKernels(BlendKernels::kPortable);
    UseVectorScreenFilters(false);
  } else if (std::strcmp(level, "avx2") == 0) {
    LimitBlendKernels(BlendKernels::kAvx2);
  } else if (std::strcmp(level, "avx512") == 0) {
    LimitBlendKernels(BlendKernels::kAvx512);
  } else if (std::strcmp(level, "avx512vbmi") == 0) {
    LimitBlendKernels(BlendKernels::kAvx512Vbmi);
  } else {
    std::fprintf(stderr, "OMBREL_KERNEL_LEVEL: unknown level \"%s\" (portable, avx2, avx512 or avx512vbmi)\n",
                 level);
    std::exit(2);
  }
  std::fprintf(stderr, "pixel kernels held to level %s\n", level);
  return true;
}();

}  // namespace
