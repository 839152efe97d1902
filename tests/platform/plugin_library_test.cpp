// Plug-in names map to shared objects inside the game folder only: the path
// rules, the case-insensitive match and built-in stand-ins.
#include "platform/plugin_library.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "tests/support/game_folder.h"
#include "tests/plugins/test_plugins.h"

using test_support::ScopedGameFolder;

namespace {

// Files and links are made with relative paths, in the current directory that the expected host
// paths below also start from ("./").
TEST(PluginLibrary, NamesMapInsideTheGameFolderOnly) {
  ScopedGameFolder folder;
  std::filesystem::create_directories("Plug/Deep");
  // "Effect.SO" has an upper-case extension, so both "effect.dll" and "EFFECT.DLL" reaching it
  // shows a case-insensitive match. The result keeps the file's own casing. "noext" gets ".so"
  // added, while "other.bin" keeps its extension as it is.
  for (const char* file : {"Effect.SO", "Plug/Deep/font.so", "noext.so", "other.bin"}) std::ofstream(file) << "x";
  // Both links share the same folder. linked.so ends inside it and is accepted; system.so ends at
  // a library outside it and is refused. So the check looks at where a link leads, not only at its
  // name.
  std::filesystem::create_symlink("Plug/Deep/font.so", "linked.so");
  std::filesystem::create_symlink("/usr/lib/x86_64-linux-gnu/libc.so.6", "system.so");
  struct Case {
    const char* name;
    const char* hostPath;  // null: refused or missing
  };
  // Refused forms: an empty name, a path rooted by "/" or "\", a drive letter, any ".." part (even
  // one that would land back inside), and a name ending in a separator.
  const Case cases[] = {
      {"effect.dll", "./Effect.SO"},
      {"EFFECT.DLL", "./Effect.SO"},
      {"plug\\deep\\FONT.dll", "./Plug/Deep/font.so"},
      {"plug/deep/font.dll", "./Plug/Deep/font.so"},
      {"noext", "./noext.so"},
      {"other.bin", "./other.bin"},
      {"missing.dll", nullptr},
      {"", nullptr},
      {"/usr/lib/libc.dll", nullptr},
      {"\\effect.dll", nullptr},
      {"C:\\effect.dll", nullptr},
      {"..\\effect.dll", nullptr},
      {"plug\\..\\effect.dll", nullptr},
      {"plug\\", nullptr},
      {"libc.so.6", nullptr},  // never found through the system's search path
      {"linked.dll", "./linked.so"},  // a link that stays inside
      {"system.dll", nullptr},        // a link to a library outside
  };
  for (const Case& c : cases) {
    auto path = platform::PluginHostPath(c.name);
    if (c.hostPath == nullptr) {
      // The refused case prints whatever path came back, so a wrongly accepted name shows its
      // target in the failure.
      EXPECT_FALSE(path) << c.name << " -> " << path.value_or("");
    } else {
      // A refused result compares as the text "(refused)", so the failure names it instead of
      // showing an empty string.
      EXPECT_EQ(path.value_or("(refused)"), c.hostPath) << c.name;
    }
  }
}

TEST(PluginLibrary, LoadsASharedObjectAndFindsItsSymbols) {
  ScopedGameFolder folder;
  // The plug-in is installed as "Plug.so" and loaded as "plug.dll", so loading takes the same
  // case-insensitive .dll-to-.so mapping as PluginHostPath.
  ASSERT_TRUE(InstallTestPlugin("general_plugin", "Plug.so")) << "build the test plug-ins in tests/plugins";
  platform::PluginLibrary* library = platform::LoadPluginLibrary("plug.dll");
  ASSERT_NE(library, nullptr);
  EXPECT_NE(platform::FindPluginSymbol(library, "OmbrPlugInMain"), nullptr);
  // An unknown symbol gives null. Lookups on a null library give null, and freeing null is
  // expected to return quietly.
  EXPECT_EQ(platform::FindPluginSymbol(library, "NoSuchSymbol"), nullptr);
  platform::FreePluginLibrary(library);
  EXPECT_EQ(platform::FindPluginSymbol(nullptr, "OmbrPlugInMain"), nullptr);
  platform::FreePluginLibrary(nullptr);

  // A file with a matching name but no loadable contents makes LoadPluginLibrary return null
  // rather than a handle.
  std::ofstream("broken.so") << "not an ELF file";
  EXPECT_EQ(platform::LoadPluginLibrary("broken.dll"), nullptr);
}

// BuiltinLookup answers only "Marker", with the address of builtinMarker. The test can then check
// that the exact pointer comes back through FindPluginSymbol.
int builtinMarker;
void* BuiltinLookup(const char* symbol) { return std::strcmp(symbol, "Marker") == 0 ? &builtinMarker : nullptr; }

TEST(PluginLibrary, BuiltinStandInsNeedNoFile) {
  ASSERT_TRUE(platform::RegisterBuiltinPlugin("standin_test.dll", BuiltinLookup));
  platform::PluginLibrary* library = platform::LoadPluginLibrary("STANDIN_TEST.DLL");
  ASSERT_NE(library, nullptr);
  EXPECT_EQ(platform::FindPluginSymbol(library, "Marker"), &builtinMarker);
  EXPECT_EQ(platform::FindPluginSymbol(library, "Other"), nullptr);
  platform::FreePluginLibrary(library);
}

}  // namespace
