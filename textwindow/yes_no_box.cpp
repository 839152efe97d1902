// AskYesNo: a question drawn in the window in the menu font, with "はい　"
// (yes, 1) and "いいえ" (no, 0) below it, answered with the mouse or the
// cursor keys and Enter.
#include <algorithm>
#include <cstring>
#include <vector>

#include "core/input_flags.h"
#include "core/main_window.h"
#include "media/dwave.h"
#include "textwindow/glyph_drawing.h"
#include "textwindow/menu_dialogs.h"
#include "textwindow/menu_settings.h"
#include "textwindow/text_window.h"
#include "textwindow/texts.h"

namespace {

constexpr int kNoIndex = 0;
constexpr int kYesIndex = 1;

}  // namespace

int AskYesNo(const char* question) {
  TextWindow& tw = textWindow;
  inputFlags.skipMode = 0;
  tw.textWindowVisible = 1;
  tw.textWindowDrawn = 1;
  PlaySystemSoundIfSet(menuSettings.menuOpenVoice);

  const int w = screenWidth, h = screenHeight;
  const int pitchX = tw.menuPitchX, pitchY = tw.menuPitchY;
  const int bytes = static_cast<int>(std::strlen(question));
  DrawTextStringAt(question, std::max(1, w / 2 - bytes * pitchX / 4),
                   h / 2 - pitchY, MenuTextColor());

  // The answers' boxes are three menu cells wide and one text line high.
  std::vector<MenuPickItem> answers(2);
  const int y = h / 2 + pitchY;
  answers[kYesIndex].text = kYes;
  answers[kYesIndex].x = w / 2 - 4 * pitchX;
  answers[kNoIndex].text = kNo;
  answers[kNoIndex].x = w / 2 + 2 * pitchX;
  for (MenuPickItem& answer : answers) {
    answer.y = y;
    answer.restColor = menuSettings.menuSelectColorOff;
    answer.hitLeft = answer.x;
    answer.hitRight = answer.x + 3 * pitchX;
    answer.hitTop = y;
    answer.hitBottom = y + tw.textPitchY;
  }
  MenuPickRules rules;
  rules.leftRightKeys = true;
  rules.decide = [](int index) {
    const char* voice = index == kYesIndex ? menuSettings.yesVoice : menuSettings.noVoice;
    PlaySystemSoundIfSet(voice);
    return true;
  };
  return RunMenuPick(answers, rules);
}
