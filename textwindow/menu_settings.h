// How the system menu, the yes/no box and the save and load slot menus look
// and sound beyond the menu font (which lives in the text window): the three
// menu colours, the seven menu sounds, the slot menus' titles and slot word,
// and how many slots they list. The define block sets them; every engine
// start puts back these values.
#pragma once

#include <cstdint>

inline constexpr int kMenuTextSize = 256;
inline constexpr int32_t kMaxSaveSlots = 20;

struct MenuSettings {
  int32_t menuSelectColorOn = 0xFFFFFF;  // the highlighted entry
  int32_t menuSelectColorOff = 0xAAAAAA; // other entries and usable slots
  int32_t menuEmptySlotColor = 0x555599; // slots without a save file
  // menuselectvoice's seven sounds, in its order; empty plays nothing.
  char menuOpenVoice[kMenuTextSize] = {};
  char menuCancelVoice[kMenuTextSize] = {};
  char menuOverVoice[kMenuTextSize] = {};
  char menuClickVoice[kMenuTextSize] = {};
  char menuWarnVoice[kMenuTextSize] = {};
  char yesVoice[kMenuTextSize] = {};
  char noVoice[kMenuTextSize] = {};
  // Shift-JIS: "＜セーブ＞", "＜ロード＞", "しおり".
  char saveMenuTitle[kMenuTextSize] = "\x81\x83\x83\x5A\x81\x5B\x83\x75\x81\x84";
  char loadMenuTitle[kMenuTextSize] = "\x81\x83\x83\x8D\x81\x5B\x83\x68\x81\x84";
  char bookmarkName[kMenuTextSize] = "\x82\xB5\x82\xA8\x82\xE8";
  int32_t saveSlotCount = 9;  // 1 to 20
};

extern MenuSettings menuSettings;
