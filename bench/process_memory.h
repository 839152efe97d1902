// The resident memory of this process as the kernel reports it, for the
// benchmarks that measure the memory a start adds.
#pragma once

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace bench_support {

// "VmRSS" or "VmHWM" of this process in bytes.
inline double StatusBytes(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field, 0) == 0) return std::atof(line.c_str() + std::strlen(field) + 1) * 1024;
  return 0;
}

}  // namespace bench_support
