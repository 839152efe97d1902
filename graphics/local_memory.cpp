// Local-memory handles for image plug-ins: numbered blocks with lock counts,
// so a bad handle from a plug-in is recognised instead of dereferenced.
#include <cstdint>
#include <map>
#include <memory>

#include "platform/image_plugin_abi.h"

namespace {

struct LocalBlock {
  std::unique_ptr<uint8_t[]> data;
  size_t size = 0;
  int locks = 0;
};

// Handles are numbers, never addresses; 0 is no handle.
std::map<uintptr_t, LocalBlock>& Blocks() {
  static std::map<uintptr_t, LocalBlock> blocks;
  return blocks;
}
uintptr_t nextHandle = 1;

LocalBlock* Find(OmbrLocalHandle handle) {
  auto it = Blocks().find(reinterpret_cast<uintptr_t>(handle));
  return it == Blocks().end() ? nullptr : &it->second;
}

}  // namespace

extern "C" OmbrLocalHandle OmbrLocalAlloc(unsigned int, size_t bytes) {
  // Blocks a plug-in could ask for are bounded by the image sizes we accept.
  constexpr size_t kMaxLocalBlock = size_t{1} << 31;
  if (bytes > kMaxLocalBlock) return nullptr;
  LocalBlock block;
  block.data = std::make_unique<uint8_t[]>(bytes ? bytes : 1);
  block.size = bytes;
  const uintptr_t id = nextHandle++;
  Blocks().emplace(id, std::move(block));
  return reinterpret_cast<OmbrLocalHandle>(id);
}

extern "C" void* OmbrLocalLock(OmbrLocalHandle handle) {
  LocalBlock* block = Find(handle);
  if (block == nullptr) return nullptr;
  ++block->locks;
  return block->data.get();
}

extern "C" int OmbrLocalUnlock(OmbrLocalHandle handle) {
  LocalBlock* block = Find(handle);
  if (block == nullptr || block->locks == 0) return 0;
  return --block->locks;
}

extern "C" OmbrLocalHandle OmbrLocalFree(OmbrLocalHandle handle) {
  if (Blocks().erase(reinterpret_cast<uintptr_t>(handle)) == 0) return handle;
  return nullptr;
}

extern "C" size_t OmbrLocalSize(OmbrLocalHandle handle) {
  const LocalBlock* block = Find(handle);
  return block ? block->size : 0;
}

extern "C" int OmbrLocalLockCount(OmbrLocalHandle handle) {
  const LocalBlock* block = Find(handle);
  return block ? block->locks : 0;
}
