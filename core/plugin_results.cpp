// Storage of the `getret` results; general plug-ins write them directly,
// other commands (csvread, layermessage, saving, lrclick) set them too.
#include "core/plugin_results.h"

PluginResults pluginResults;
