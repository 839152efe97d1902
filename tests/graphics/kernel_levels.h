// Tests that compare the vector forms of the pixel kernels with the portable
// one run once per level; a level this processor lacks is reported skipped,
// since holding the kernels to it would only run a narrower form again.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "graphics/kernels/blend_rows.h"

namespace gfxtest {

inline std::string KernelLevelName(BlendKernels level) {
  switch (level) {
    case BlendKernels::kPortable:
      return "Portable";
    case BlendKernels::kAvx2:
      return "Avx2";
    case BlendKernels::kAvx512:
      return "Avx512";
    case BlendKernels::kAvx512Vbmi:
      return "Avx512Vbmi";
  }
  return "Unknown";
}

class KernelLevelTest : public ::testing::TestWithParam<BlendKernels> {
 protected:
  // Whether this processor runs the forms under test at `level`; kernels that
  // need more than the blend kernels of their level say so here.
  virtual bool ProcessorRuns(BlendKernels level) const { return ProcessorRunsBlendKernels(level); }
  void SetUp() override {
    if (!ProcessorRuns(GetParam())) {
      GTEST_SKIP() << "this processor cannot run the " << KernelLevelName(GetParam()) << " kernels";
    }
    LimitBlendKernels(GetParam());
  }
  void TearDown() override { LimitBlendKernels(kWidestBlendKernels); }
};

inline auto EveryKernelLevel() {
  return ::testing::Values(BlendKernels::kPortable, BlendKernels::kAvx2, BlendKernels::kAvx512,
                           BlendKernels::kAvx512Vbmi);
}

inline std::string KernelLevelTestName(const ::testing::TestParamInfo<BlendKernels>& info) {
  return KernelLevelName(info.param);
}

}  // namespace gfxtest
