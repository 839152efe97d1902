// The per-user instance lock and the private temporary folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/process.h"
#include "platform/startup.h"
#include "tests/support/game_folder.h"

namespace {

TEST(ProcessTest, InstanceLockIsExclusiveUntilReleased) {
  test_support::GameFolder folder;
  // The lock directory is moved into a throwaway folder, so this test meets no lock held
  // elsewhere. The first acquire creates that directory with owner-only mode 0700.
  platform::SetInstanceLockDirectory(folder.Path() + "/locks");
  platform::InstanceLock* first = platform::AcquireInstanceLock("MutexDesu2");
  ASSERT_NE(first, nullptr);
  struct stat st;
  ASSERT_EQ(::stat((folder.Path() + "/locks").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // While the first lock is held, a second acquire of the same name returns null.
  EXPECT_EQ(platform::AcquireInstanceLock("MutexDesu2"), nullptr);
  platform::ReleaseInstanceLock(first);
  platform::ReleaseInstanceLock(first);  // a second release does nothing
  // After the release, the same name can be taken again, even though release was called twice on
  // one handle.
  platform::InstanceLock* again = platform::AcquireInstanceLock("MutexDesu2");
  ASSERT_NE(again, nullptr);
  platform::ReleaseInstanceLock(again);
}

TEST(ProcessTest, TempFolderIsPrivateAndNeverALink) {
  test_support::GameFolder root;
  // The prepared path is the root, then the name, then a trailing slash, and the folder gets mode
  // 0700.
  platform::SetTempRoot(root.Path());
  auto made = platform::PreparePrivateTempDir("Ombr");
  ASSERT_TRUE(made.has_value());
  EXPECT_EQ(*made, root.Path() + "/Ombr/");
  struct stat st;
  ASSERT_EQ(::stat((root.Path() + "/Ombr").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // An existing folder with loose permissions is tightened and kept.
  ::chmod((root.Path() + "/Ombr").c_str(), 0755);
  // Preparing an existing folder with mode 0755 returns the same path and resets the mode to 0700
  // instead of making a new folder.
  EXPECT_EQ(platform::PreparePrivateTempDir("Ombr"), made);
  ::stat((root.Path() + "/Ombr").c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  platform::RemovePrivateTempDir("Ombr");
  EXPECT_FALSE(std::filesystem::exists(root.Path() + "/Ombr"));

  // A link planted at the name is not followed: a fresh folder is used instead.
  std::filesystem::create_directory(root.Path() + "/elsewhere");
  // A symlink now sits at the name. Preparation must give a different path, still ending in "/",
  // that is a real directory with mode 0700.
  std::filesystem::create_directory_symlink(root.Path() + "/elsewhere", root.Path() + "/Ombr");
  auto fallback = platform::PreparePrivateTempDir("Ombr");
  ASSERT_TRUE(fallback.has_value());
  EXPECT_NE(*fallback, root.Path() + "/Ombr/");
  EXPECT_EQ(fallback->back(), '/');
  ::stat(fallback->c_str(), &st);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // RemovePrivateTempDir("Ombr") deletes the fallback folder, not a folder at the name. So removal
  // works on the folder that preparation chose.
  platform::RemovePrivateTempDir("Ombr");
  EXPECT_FALSE(std::filesystem::exists(*fallback));
  platform::SetTempRoot("");
}

}  // namespace
