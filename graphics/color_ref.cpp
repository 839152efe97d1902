// The "#rrggbb" operand of the overlay commands, read straight from the
// script text (it is not an expression).
#include "graphics/color_ref.h"

#include "interpreter/script_buffer.h"

int32_t ReadScriptColorOperand() {
  // At the script's end the digits are missing, and the reader reports them
  // without looking past the terminating NUL.
  const char* digits = CurrentScriptByte() != 0 ? script.scriptBuffer + script.scriptPos + 1 : "";
  const int32_t rgb = ParseHtmlColor(digits);
  script.scriptPos += 7;
  return rgb;
}
