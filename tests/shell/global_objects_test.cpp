// What the global objects hold before the program entry runs: the blend
// table built, the surfaces and tables constructed empty.
#include <gtest/gtest.h>

#include "graphics/multiply_table.h"
#include "graphics/shared_surfaces.h"
#include "interpreter/dispatcher.h"

namespace {

TEST(GlobalObjectsTest, BuiltBeforeTheEntry) {
  // Nobody in this test binary builds the table: the global objects did.
  EXPECT_EQ(multiplyTable[255 * 256 + 255], 255);
  EXPECT_EQ(multiplyTable[128 * 256 + 255], 128);
  EXPECT_EQ(multiplyTable[200 * 256 + 100], 200 * 100 / 255);
  EXPECT_FALSE(displaySurface.HasImage());
  EXPECT_FALSE(sprites[999].HasImage());
  EXPECT_EQ(defsubList.count, 0);
}

}  // namespace
