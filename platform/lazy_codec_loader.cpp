// Opens FFmpeg and FluidSynth on the first call into either and finds each
// function for its entry point in platform/lazy_codec_stubs.S.
#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

// The libraries' names as the linker recorded them at configure time.
constexpr const char* kLazyCodecLibraries[] = {OMBREL_LAZY_CODEC_LIBRARIES};

struct LazyCodecRecord {
  std::atomic<void*> slot;  // where the entry point jumps
  const char* name;
};

std::once_flag librariesOpened;
void* libraryHandles[std::size(kLazyCodecLibraries)];

void OpenLibraries() {
  for (size_t i = 0; i < std::size(kLazyCodecLibraries); ++i) {
    libraryHandles[i] = dlopen(kLazyCodecLibraries[i], RTLD_NOW | RTLD_GLOBAL);
    if (libraryHandles[i] == nullptr) {
      std::fprintf(stderr, "ombrel: cannot open %s: %s\n", kLazyCodecLibraries[i], dlerror());
      std::abort();
    }
  }
}

}  // namespace

// A handle's lookup searches its library and what that library needs, never
// the program, whose entry points of the same names would lead back here.
extern "C" void* LazyCodecResolve(LazyCodecRecord* record) {
  std::call_once(librariesOpened, OpenLibraries);
  for (void* handle : libraryHandles) {
    if (void* address = dlsym(handle, record->name)) {
      record->slot.store(address, std::memory_order_release);
      return address;
    }
  }
  std::fprintf(stderr, "ombrel: no function %s in the codec libraries\n", record->name);
  std::abort();
}
