// Opening host paths relative to the game folder (the current directory) so
// that nothing, symbolic links included, resolves outside it.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace platform {

// open(2) of `path` relative to the current directory, refused (-1, errno
// EXDEV) when resolving it would leave that directory: an absolute name, a
// ".." above it, or a symbolic link whose target is absolute or climbs out.
// A link that stays inside is followed. O_CLOEXEC is always added.
int OpenBeneath(std::string_view path, int flags, mode_t mode = 0);

// The folder holding the last component of `path` (opened O_PATH, beneath
// the current directory) and that component's name in `name`; -1 on failure.
int OpenParentBeneath(std::string_view path, std::string* name);

// The kernel resolves beneath the folder itself where it can (openat2); the
// engine walks the components with O_NOFOLLOW where it cannot. Tests force
// the walk to check it on any kernel.
void ForceBeneathWalk(bool forced);

}  // namespace platform
