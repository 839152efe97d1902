// The product table's values and the exact division the vector kernels use.
#include "graphics/multiply_table.h"

#include <gtest/gtest.h>

TEST(MultiplyTable, HoldsTruncatedProducts) {
  BuildMultiplyTable();
  for (int x = 0; x < 256; ++x) {
    EXPECT_EQ(MultiplyByTable(255, x), x);
    EXPECT_EQ(MultiplyByTable(0, x), 0);
  }
  EXPECT_EQ(MultiplyByTable(128, 255), 128);
  EXPECT_EQ(MultiplyByTable(254, 254), 253);
}

TEST(MultiplyTable, IntegerFormMatchesEveryEntry) {
  BuildMultiplyTable();
  for (int a = 0; a < 256; ++a)
    for (int x = 0; x < 256; ++x) ASSERT_EQ(MulDiv255(a, x), multiplyTable[a * 256 + x]) << a << "," << x;
}
