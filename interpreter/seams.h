// Where the interpreter meets subsystems that are built elsewhere: one table
// of entry points and state cells, each with a harmless default.
//
// The interpreter includes no header of the text, save, sound, graphics or
// debug subsystems. Each binds its real routine or variable here at start
// (for instance `interpreterSeams.displayText = DisplayText;` or
// `interpreterSeams.textColumn = &textColumn;`), and tests bind recorders.
// A default entry does nothing and a default cell is a private zero, so the
// interpreter runs alone without pretending to be those subsystems.
#pragma once

#include <cstdint>
#include <vector>

struct InterpreterSeams {
  // Engine shell: the full reset of the engine state.
  void (*resetEngine)();

  // Text engine: shows one collected display segment.
  void (*displayText)(const char* segment, int mode);
  // Lookback store: the tag of the current page (at most 255 bytes are kept).
  void (*setTextLogTag)(const char* tag);

  // Save points: take the resume state.
  void (*captureSaveState)();
  // Read marks: ends skip mode over unread text and marks the position read.
  void (*markScriptRead)(int32_t position);
  // A statement pass: the save point when `savePoint`, then the read mark.
  // The default makes the two calls above; the save subsystem binds one
  // routine doing both, since every pass of the statement loop comes here.
  void (*notePass)(int32_t position, bool savePoint);

  // Debug window: the command trace, the reader access lines, the step box.
  void (*traceCommand)(const char* name);
  void (*appendDebugLine)(const char* line);
  bool (*stepBoxChecked)();

  // Voice shorthand of unknown command names.
  void (*playVoiceWave)(const char* path);   // waveaudio, no loop, as the voice
  void (*playVoiceDwave)(const char* path);  // sound channel 0, no loop
  void (*playVoiceMp3)(const char* path);    // music player once, at the voice volume

  // State owned by other subsystems, read (and a few written) by the loop.
  int32_t* textColumn;
  int32_t* textLine;
  int32_t* textColumns;
  int32_t* textRows;
  int32_t* clickStrLines;
  int32_t* linePage;
  int32_t* linePage2;
  int32_t* pageTag;
  int32_t* englishMode;
  int32_t* fullWidthBrackets;
  int32_t* saveEnabled;
  int32_t* debugMode;
};

extern InterpreterSeams interpreterSeams;

// Puts every entry and cell back to its default (and the cells to zero).
void ResetInterpreterSeams();
// The defaults that stand in for an owner not bound yet (for the start-up check).
std::vector<const void*> InterpreterSeamPlaceholders();
