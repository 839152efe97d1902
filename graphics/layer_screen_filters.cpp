// The screen filters of the layer state, through the filter kernels.
#include "graphics/layer_screen_filters.h"

#include "graphics/layer_state.h"

void ApplyScreenFilters(Dib* surface, int left, int top, int width, int height) {
  const ScreenFilterModes modes{layerState.scene.negaMode, layerState.scene.monoMode, layerState.monoTintBlue,
                                layerState.monoTintGreen, layerState.monoTintRed};
  FilterScreenArea(surface, left, top, width, height, modes);
}
