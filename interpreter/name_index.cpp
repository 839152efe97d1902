// The hash of the name indexes (FNV-1a over the bytes).
#include "interpreter/name_index.h"

uint32_t HashName(const char* name) {
  uint32_t hash = 2166136261u;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p != '\0'; ++p) {
    hash = (hash ^ *p) * 16777619u;
  }
  return hash;
}
