// Negative and monochrome filters over composed screen areas.
#include "graphics/screen_filters.h"

int32_t negaMode = 0;
int32_t monoMode = 0;
int32_t monoTintBlue = 0;
int32_t monoTintGreen = 0;
int32_t monoTintRed = 0;

void ApplyScreenFilters(Dib*, int, int, int, int) {}
