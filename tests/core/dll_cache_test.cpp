// DllCache: one load per exact name, case-different names in two slots, a
// failed load remembered, and the 256-slot limit.
#include "core/dll_cache.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/plugins/test_plugins.h"
#include "tests/support/game_folder.h"

using test_support::ScopedGameFolder;

namespace {

// Counts filled name slots from the front and stops at the first empty one or at kDllCacheSlots,
// so it assumes the cache fills slots in order with no gaps.
int UsedSlots(const DllCache& cache) {
  int used = 0;
  while (used < kDllCacheSlots && cache.names[used]) ++used;
  return used;
}

// The plug-in is installed under a .so name and asked for by its .dll name; repeat lookups and
// symbol misses take no new slot, but a name differing only in case does.
TEST(DllCache, LoadsEachExactNameOnce) {
  ScopedGameFolder folder;
  ASSERT_TRUE(InstallTestPlugin("general_plugin", "plug.so")) << "build the test plug-ins in tests/plugins";
  DllCache cache;
  void* entry = cache.GetPluginProc("plug.dll", "OmbrPlugInMain");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(cache.GetPluginProc("plug.dll", "OmbrPlugInMain"), entry);
  EXPECT_NE(cache.GetPluginProc("plug.dll", "TestCallCount"), nullptr);
  EXPECT_EQ(cache.GetPluginProc("plug.dll", "Missing"), nullptr);
  EXPECT_EQ(UsedSlots(cache), 1);
  EXPECT_NE(cache.GetPluginProc("PLUG.dll", "OmbrPlugInMain"), nullptr);
  EXPECT_EQ(UsedSlots(cache), 2);
  EXPECT_EQ(*cache.names[1], "PLUG.dll");
}

// The failed name keeps its slot with a null module, so installing the file afterwards still gives
// null and no second slot.
TEST(DllCache, AFailedLoadIsRememberedAndNotRetried) {
  ScopedGameFolder folder;
  DllCache cache;
  EXPECT_EQ(cache.GetPluginProc("late.dll", "OmbrPlugInMain"), nullptr);
  ASSERT_EQ(UsedSlots(cache), 1);
  EXPECT_EQ(cache.modules[0], nullptr);
  ASSERT_TRUE(InstallTestPlugin("general_plugin", "late.so"));
  EXPECT_EQ(cache.GetPluginProc("late.dll", "OmbrPlugInMain"), nullptr);
  EXPECT_EQ(UsedSlots(cache), 1);
}

// Every slot goes to a name that fails to load, so a real plug-in then finds no slot and gets
// null.
TEST(DllCache, AllSlotsTakenGivesNullForANewName) {
  ScopedGameFolder folder;
  ASSERT_TRUE(InstallTestPlugin("general_plugin", "plug.so"));
  DllCache cache;
  for (int i = 0; i < kDllCacheSlots; ++i) cache.GetPluginProc(("missing" + std::to_string(i) + ".dll").c_str(), "x");
  EXPECT_EQ(UsedSlots(cache), kDllCacheSlots);
  EXPECT_EQ(cache.GetPluginProc("plug.dll", "OmbrPlugInMain"), nullptr);
}

}  // namespace
