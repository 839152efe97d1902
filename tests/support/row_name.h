// Names for the rows of parameterised tests, made from the script text a row
// runs, since a test name holds only letters, digits and underscores.
#pragma once

#include <string>
#include <string_view>

namespace test_support {

// Letters and digits kept, a minus sign as 'm', every other run of
// characters as one '_', none at either end: "bg black,3,-50" is bg_black_3_m50.
std::string RowName(std::string_view text);

}  // namespace test_support
