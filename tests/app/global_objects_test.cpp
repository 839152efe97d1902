// What the global objects hold before the program entry runs: the blend
// table built, the surfaces and tables constructed empty.
#include <gtest/gtest.h>

#include "app/menu_keywords.h"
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

TEST(GlobalObjectsTest, TheMenuKeywordTableIsFilledBeforeTheEntry) {
  EXPECT_EQ(menuKeywordTable.rowCount, 22);
  EXPECT_STREQ(menuKeywordTable.rows[0].keyword.c_str(), "RESET");
  EXPECT_STREQ(menuKeywordTable.rows[21].keyword.c_str(), "AUTOSPEED");
  EXPECT_TRUE(menuKeywordTable.rows[22].keyword.empty());
  const std::pair<const char*, int32_t> lookups[] = {
      {"reset", 40028}, {"ReSeT", 40028}, {"aUtOsPeEd", 40031}, {"kidokuoff", 40026},
      {"textspeed", 40030}, {"font", -1}, {"sub", -1}, {"reset ", -1}, {"", -1},
  };
  for (const auto& [word, command] : lookups) EXPECT_EQ(menuKeywordTable.LookupMenuKeyword(word), command) << word;
}

}  // namespace
