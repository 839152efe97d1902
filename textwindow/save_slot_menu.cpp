// ChooseSaveSlot: the save or load menu in the window, a title over one line
// a slot (the slot word, the full-width number and the save file's time, or
// dashes for a slot without a file), and the slot lines themselves.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "core/main_window.h"
#include "interpreter/texts.h"
#include "media/dwave.h"
#include "persist/save_points.h"
#include "platform/encoding.h"
#include "platform/files.h"
#include "textwindow/glyph_drawing.h"
#include "textwindow/menu_dialogs.h"
#include "textwindow/menu_settings.h"
#include "textwindow/text_window.h"
#include "textwindow/texts.h"

namespace {

// ASCII digits and blanks as their full-width forms; other bytes as they are.
std::string FullWidth(const std::string& ascii) {
  std::string out;
  for (const char c : ascii) {
    if (c >= '0' && c <= '9') {
      out += '\x82';
      out += static_cast<char>(0x4F + (c - '0'));
    } else if (c == ' ') {
      out += kFullWidthSpace;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

std::string SaveSlotLine(int i, int count, const platform::LocalDateTime* saved) {
  std::string line = menuSettings.bookmarkName;
  if (count > 9 && i < 9) line += kFullWidthSpace;
  line += FullWidth(std::to_string(i + 1));
  line += kFullWidthSpace;
  if (saved == nullptr) return line + kEmptySlot;
  char time[64];
  std::snprintf(time, sizeof time, kSaveTimeFormat, saved->month, saved->day, saved->hour, saved->minute);
  return line + FullWidth(time);
}

size_t SaveSlotLabelBytes(int count) { return std::strlen(menuSettings.bookmarkName) + (count > 9 ? 4 : 2); }

int ChooseSaveSlot(int saveFlag, char* label) {
  const TextWindow& tw = textWindow;
  const int w = screenWidth, h = screenHeight;
  const int pitchX = tw.menuPitchX, pitchY = tw.menuPitchY;
  const int count = std::clamp<int32_t>(menuSettings.saveSlotCount, 1, kMaxSaveSlots);
  label[0] = '\0';

  const char* title = saveFlag ? menuSettings.saveMenuTitle : menuSettings.loadMenuTitle;
  const int titleBytes = static_cast<int>(std::strlen(title));
  DrawTextStringAt(title, std::max(1, w / 2 - titleBytes * pitchX / 4), std::max(1, h / 2 - (count / 2 + 1) * pitchY),
                   MenuTextColor());
  PlaySystemSoundIfSet(menuSettings.menuOpenVoice);

  // Each file's time is read once, as the menu opens.
  std::vector<MenuPickItem> slots(count);
  std::vector<bool> usable(count);
  for (int i = 0; i < count; ++i) {
    const std::optional<platform::LocalDateTime> saved =
        platform::FileModifiedLocalTime(SaveSlotPath(i + 1, "dat"));
    usable[i] = saved.has_value();
    slots[i].text = SaveSlotLine(i, count, saved ? &*saved : nullptr);
    slots[i].restColor = usable[i] ? menuSettings.menuSelectColorOff : menuSettings.menuEmptySlotColor;
  }
  const int lineBytes = static_cast<int>(slots[0].text.size());
  const int x = std::max(1, w / 2 - lineBytes * pitchX / 4);
  const int x1 = w / 2 + lineBytes * pitchX / 4;
  const int y0 = std::max(1, h / 2 - (count / 2 - 1) * pitchY);
  for (int i = 0; i < count; ++i) {
    MenuPickItem& slot = slots[i];
    slot.x = x;
    slot.y = y0 + i * pitchY;
    slot.hitLeft = x;
    slot.hitRight = x1 + 1;  // the right edge is inside
    slot.hitTop = slot.y;
    slot.hitBottom = slot.y + pitchY;
  }

  MenuPickRules rules;
  rules.decide = [&](int index) {
    if (!saveFlag && !usable[index]) {
      PlaySystemSoundIfSet(menuSettings.menuWarnVoice);
      return false;
    }
    PlaySystemSoundIfSet(menuSettings.menuClickVoice);
    return true;
  };
  const int chosen = RunMenuPick(slots, rules);
  if (chosen >= 0) {
    const std::string& line = slots[chosen].text;
    platform::CopySjisBounded(label, kMenuTextSize, line.substr(0, std::min(line.size(), SaveSlotLabelBytes(count))));
  }
  return chosen;
}
