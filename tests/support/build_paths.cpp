/*
 * Each accessor builds its string once, on first call, from a compile-time macro (OmbrelPath from
 * BinaryDir), and returns a reference that stays valid until the process exits.
 */
#include "tests/support/build_paths.h"

namespace test_support {

const std::string& SourceDir() {
  static const std::string path = OMBREL_SOURCE_DIR;
  return path;
}

const std::string& BinaryDir() {
  static const std::string path = OMBREL_BINARY_DIR;
  return path;
}

const std::string& HeadlessPath() {
  static const std::string path = OMBREL_HEADLESS_PATH;
  return path;
}

const std::string& OmbrelPath() {
  static const std::string path = BinaryDir() + "/ombrel";
  return path;
}

}  // namespace test_support
