// The three drawing handles the engine hands to plug-ins: the window, the
// displayed picture and the next picture. Plug-ins only pass them back.
#pragma once

#include "platform/ombrel_plugin_abi.h"

OmbrelHDC PluginWindowHandle();
OmbrelHDC PluginDisplayHandle();
OmbrelHDC PluginNewHandle();
