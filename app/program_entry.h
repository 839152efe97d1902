// The program entry and the main window's creation.
#pragma once

#include "core/main_window.h"
#include "platform/types.h"

// The program entry, called by the backend's main() once the platform layer
// is configured; returns only in the ways the process can end early.
int WinMain(platform::InstanceHandle instance, const char* commandLine, int showCommand);
// Creates the hidden main window and hands control to RunEngine.
void CreateMainWindow(MainWindow& application);

// Builds the temporary folder's path into `buffer` (256 bytes) and creates it.
void PrepareTempDir(char* buffer);
// Removes the temporary folder when it exists and is empty.
void RemoveTempDir();
