// The input and mode flags with their values at process start.
#include "core/input_flags.h"

int32_t leftClicked = 0;
int32_t rightClicked = 0;
int32_t clickPosX = -1;
int32_t clickPosY = -1;
int32_t skipMode = 0;
int32_t autoMode = 0;
int32_t autoClickOn = 0;
int32_t pageMode = 0;
int32_t textSpeedIndex = 1;
int32_t menuBarHidden = 0;
int32_t menuBarDeleted = 0;
int32_t displaySwitching = 0;
int32_t cdIdleTicks = 0;
platform::CursorHandle mouseCursor = nullptr;
int32_t reportFunctionKeys = 0;
int32_t reportEnter = 0;
int32_t clickResultOn = 0;
int32_t clickResultVar = 0;
int32_t waveIsVoice = 0;
int32_t directShowMovieActive = 0;
int32_t movieAsync = 0;
bool waitCountsOnTicks = false;
