// Storage of the `getret` results; general plug-ins write them directly,
// other commands (csvread, layermessage, saving, lrclick) set them too.
#include "core/plugin_results.h"

int32_t getretValue = 0;
char getretString[kGetretStringSize] = {};
