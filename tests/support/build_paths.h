// Where the tests find the checkout, the build tree and the headless engine.
// The paths are compiled into one file only, so that every other test object
// is the same wherever the tree is checked out (and the compiler cache can
// reuse it from another clone).
#pragma once

#include <string>

namespace test_support {

const std::string& SourceDir();
const std::string& BinaryDir();
const std::string& HeadlessPath();
// The windowed program, built beside the headless one.
const std::string& OmbrelPath();

}  // namespace test_support
