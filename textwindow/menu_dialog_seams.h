// The two questions the system menu asks: the engine's own yes/no box and the
// save or load slot menu. The system menu calls them through this table so
// it does not depend on how they are drawn; tests may put answers of their
// own in.
#pragma once

struct MenuDialogSeams {
  // AskYesNo: the Shift-JIS question drawn in the window; 1 yes, 0 no, -1
  // cancelled or a reset requested.
  int (*askYesNo)(const char* question);
  // ChooseSaveSlot: the save (saveFlag 1) or load menu; the 0-based slot
  // index (slot number - 1) or -1. `label` (256 bytes) receives the chosen
  // line's slot word and full-width number.
  int (*chooseSaveSlot)(int saveFlag, char* label);
};

extern MenuDialogSeams menuDialogSeams;
