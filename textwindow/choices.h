// The choices of `select`, `selgosub`, `selnum` and `csel`: their texts and
// labels, the highlight colours and sounds, and WaitForSelection, the wait
// that shows a list and returns the one the player takes.
#pragma once

#include <cstdint>
#include <string>

inline constexpr int kChoiceRows = 50;
inline constexpr int kCustomChoiceRows = 20;

struct Choices {
  std::string choiceTexts[kChoiceRows];
  std::string choiceLabels[kChoiceRows];  // without '*'
  int32_t choiceLabelCount = 0;           // rows of choiceLabels the last list filled
  std::string cselTexts[kCustomChoiceRows];
  int32_t cselCount = 0;
  int32_t selectColorOn = 0xFFFFFF;
  int32_t selectColorOff = 0xAAAAAA;
  // Played when the list appears, when the pointer moves onto another
  // choice, and when one is taken.
  std::string selectVoice;
  std::string selectOverVoice;
  std::string selectClickVoice;
  // Where the running select, selgosub or selnum statement starts (its
  // command name), -1 outside one: the right-click subroutine returns there,
  // so the choice is offered again after it.
  int32_t statementStart = -1;
};

extern Choices choices;

// cselTexts[index] of the custom choices; "" for an index without a text.
inline const char* CustomChoiceText(int index) {
  return index >= 0 && index < choices.cselCount ? choices.cselTexts[index].c_str() : "";
}
// selectColorOn (on) or selectColorOff, 0xRRGGBB.
inline int32_t SelectColor(bool on) { return on ? choices.selectColorOn : choices.selectColorOff; }

// A full start (before the define block): the start colours.
void ApplyChoiceFullStartDefaults();

// Shows `count` texts from the text-grid position (column, line) and returns
// the index taken; -1 when the system menu ended the wait (its subroutine, a
// reset or a load), 0 when a reset was requested or the game is going.
int32_t WaitForSelection(int count, int column, int line, const std::string* texts);
