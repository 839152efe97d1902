// The choices' entries in the button wait's seams (custom-choice texts for
// `cselbtn`, the select colours) and the full start's choice step, chained
// behind what other subsystems bound.
#include "textwindow/button_wait_seams.h"
#include "textwindow/choices.h"

void BindChoiceSeams() {
  buttonWaitSeams.customChoiceText = [](int index) -> const char* {
    return index >= 0 && index < choices.cselCount ? choices.cselTexts[index].c_str() : "";
  };
  buttonWaitSeams.selectColor = [](bool on) { return on ? choices.selectColorOn : choices.selectColorOff; };
}
