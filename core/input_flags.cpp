// The input and mode flags with their values at process start.
#include "core/input_flags.h"

InputFlags inputFlags;
