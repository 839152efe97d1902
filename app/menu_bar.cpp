// The menu bar and its commands. Check marks live in the bar itself; the
// settings they show live with their owners, and every command sets both.
#include "app/menu_bar.h"

#include <cstring>
#include <string>

#include "app/engine_startup.h"
#include "app/settings_dialogs.h"
#include "app/shell_commands.h"
#include "app/texts.h"
#include "core/input_flags.h"
#include "core/main_window.h"
#include "graphics/compositor_seams.h"
#include "interpreter/interpreter_loop.h"
#include "interpreter/script_buffer.h"
#include "media/music.h"
#include "media/sound_settings.h"
#include "persist/read_marks.h"
#include "platform/encoding.h"
#include "platform/glyph_rasterizer.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "textwindow/input_dialog.h"
#include "textwindow/text_window.h"

// This single state is shared by the bar, the font menu and the resetmenu path.
MenuBarState menuBar;

namespace {

using namespace menu_command;

constexpr const char* kCdPopup = "CD-DA";

// Items of a radio group carry a mark, set or not; the others never do.
enum class Mark { kNone, kOff, kOn };

struct ResourceItem {
  int depth;  // 0 on the bar, 1 in a popup, 2 in a popup of a popup
  const char* text;
  unsigned id;  // 0: a popup
  Mark mark;
};

// These short aliases keep the rows of the table below readable.
constexpr Mark kNo = Mark::kNone, kOff = Mark::kOff, kOn = Mark::kOn;

// "IDR_MENU" in the resource's own order.
constexpr ResourceItem kMenuResource[] = {
    {0, kScreenPopup, 0, kNo},      {1, kFullScreenItem, kFull, kOff}, {1, kWindowItem, kWindow, kOn},
    {0, kFontPopup, 0, kNo},        {1, kDefaultItem, kDefaultFont, kOff},
    {0, kDisplayPopup, 0, kNo},     {1, kDefaultItem, kClickDefault, kOn}, {1, kPageItem, kClickPage, kOff},
    {0, kTextSpeedPopup, 0, kNo},   {1, kSlowItem, kTextSlow, kOff},   {1, kNormalItem, kTextMiddle, kOn},
    {1, kFastItem, kTextFast, kOff}, {0, kVolumePopup, 0, kNo},        {1, kOnItem, kWaveOn, kOn},
    {1, kOffItem, kWaveOff, kOff},  {1, kVolumePopup, kVoiceVolume, kNo},
    {0, kSkipItem, kSkip, kNo},     {0, kAutoItem, kAuto, kNo},        {0, kCdPopup, 0, kNo},
    {1, kCdDriveItem, kCdDrive, kNo}, {1, kCdPlayPopup, 0, kNo},       {2, kOnItem, kCdOn, kOn},
    {2, kOffItem, kCdOff, kOff},    {0, kVersionItem, kVersion, kNo},  {0, kEndItem, kEnd, kNo},
};

// The version text is followed by the credit text on the next line.
void ShowVersionBox() {
  std::string text = std::string(shellSettings.versionText) + "\n" + shellSettings.creditText;
  platform::MessageBox(mainWindow->window, text, kVersionItem, platform::MB_OK | platform::MB_ICONINFORMATION);
}

// The face is stored as the next font, not the current one. The check then moves from the
// previously recorded item to `id`.
void SelectFont(unsigned id, const char* face) {
  platform::CopySjisBounded(textWindow.nextFontFace, sizeof textWindow.nextFontFace, face);
  platform::CheckMenuItem(menuBar.menu, static_cast<unsigned>(menuBar.fontMenuId),
                          platform::MF_BYCOMMAND | platform::MF_UNCHECKED);
  platform::CheckMenuItem(menuBar.menu, id, platform::MF_BYCOMMAND | platform::MF_CHECKED);
  menuBar.fontMenuId = static_cast<int32_t>(id);
}

// Skipping waits at text not read before when only read text is skipped.
bool SkipAllowedHere() {
  // Skipping is refused only when read-only skip is on, marks exist and the current position is
  // unread. With no marks kept at all (ByteCount 0), skipping is allowed.
  return !(readFlags.skipReadOnly && readFlags.ByteCount() > 0 && !TestReadFlag(script.scriptPos));
}

void AskReset() {
  int answer = platform::MessageBox(mainWindow->window, kMenuResetQuestion, kResetCaption,
                                    platform::MB_YESNO | platform::MB_ICONQUESTION);
  // Any answer other than Yes leaves the request flag unchanged.
  if (answer == platform::IDYES) loopState.resetRequested = 1;
}

void SetTextSpeedIndex(unsigned id) {
  CheckMenuRadio(id, {kTextSlow, kTextMiddle, kTextFast});
  // The index is the offset from kTextSlow, so kTextSlow gives 0 and kTextFast gives 2. The
  // posting of text speed at the define block's end adds it back, so the three ids must stay
  // consecutive.
  inputFlags.textSpeedIndex = static_cast<int32_t>(id - kTextSlow);
}

void TurnCdOn() {
  // The marks are set first, so an already enabled CD only gets its marks refreshed.
  CheckMenuRadio(kCdOn, {kCdOff});
  if (musicPlayer.cdAudioEnabled) return;
  musicPlayer.cdAudioEnabled = 1;
  // A remembered track above 0 is started again with its remembered loop setting.
  if (mainWindow->cdTrack > 0) musicPlayer.PlayCdTrack(mainWindow->cdTrack, mainWindow->cdLoop);
}

void TurnCdOff() {
  // The device is closed before the marks and the flag change.
  musicPlayer.CloseCdDevice();
  CheckMenuRadio(kCdOff, {kCdOn});
  musicPlayer.cdAudioEnabled = 0;
}


}  // namespace

platform::MenuHandle LoadMenuResource() {
  platform::MenuHandle bar = platform::CreateMenu();
  // `parents[d]` is the menu that receives items of depth d. A popup at depth d becomes the parent
  // for depth d+1, so each item must come after its popup, as "CD-DA" comes before its nested play
  // popup and that popup's On and Off.
  platform::MenuHandle parents[3] = {bar, nullptr, nullptr};
  for (const ResourceItem& item : kMenuResource) {
    platform::MenuHandle parent = parents[item.depth];
    if (item.id == 0) {
      platform::MenuHandle popup = platform::CreatePopupMenu();
      platform::AppendMenu(parent, platform::MF_POPUP, reinterpret_cast<uintptr_t>(popup), item.text);
      parents[item.depth + 1] = popup;
    } else {
      // Every mark of the bar is one choice among several, set or not.
      const unsigned mark = item.mark == kOn ? platform::MF_CHECKED | platform::MF_RADIOCHECK
                            : item.mark == kOff ? platform::MF_RADIOCHECK
                                                : 0;
      platform::AppendMenu(parent, platform::MF_STRING | mark, item.id, item.text);
    }
  }
  return bar;
}

// The command is posted, so it runs later through the window procedure, in the order it was
// posted.
void PostMenuCommand(unsigned id) { platform::PostMessage(mainWindow->window, platform::WM_COMMAND, id, 0); }

void CheckMenuRadio(unsigned id, std::initializer_list<unsigned> others) {
  for (unsigned other : others)
    if (other != id) CheckMenuCommand(other, false);
  CheckMenuCommand(id, true);
}

int32_t FindFontRow(const char* faceSjis) {
  // The search is linear and bounded by both the count handed out and the row capacity. Emptied
  // rows never match.
  for (int32_t row = 0; row < menuBar.fontCount && row < kFontRowCount; ++row)
    if (menuBar.fontFaces[row][0] != '\0' && std::strcmp(menuBar.fontFaces[row], faceSjis) == 0) return row;
  return -1;
}

void FillFontMenu(platform::MenuHandle target) {
  // A restart lists the faces again: the rows of the earlier pass go first,
  // so the menu never holds them twice.
  for (int32_t row = 0; row < menuBar.fontCount && row < kFontRowCount; ++row) {
    // Row numbers are also the rows' command ids, which is why DeleteMenu by command removes each
    // old row.
    if (menuBar.fontFaces[row][0] == '\0') continue;
    platform::DeleteMenu(menuBar.menu, static_cast<unsigned>(row), platform::MF_BYCOMMAND);
    menuBar.fontFaces[row][0] = '\0';
  }
  menuBar.fontCount = 0;
  for (const std::string& face : platform::glyphRasterizer.listFixedPitchFaces()) {
    // At most 180 faces are listed, below the 256 row slots.
    if (menuBar.fontCount >= kMaxFontMenuFaces) break;
    char* row = menuBar.fontFaces[menuBar.fontCount];
    platform::CopySjisBounded(row, kFontRowSize, face);
    // Each face is inserted before the default item and takes the next row number as its id. The
    // faces therefore keep the order of enumeration above the default item.
    platform::InsertMenu(target, kDefaultFont, platform::MF_BYCOMMAND | platform::MF_STRING | platform::MF_RADIOCHECK,
                         static_cast<uintptr_t>(menuBar.fontCount), row);
    ++menuBar.fontCount;
  }
}

void RunMenuCommand(unsigned id) {
  switch (id) {
    case kEnd:
      // The window is asked to close through a posted message rather than ended here.
      platform::PostMessage(mainWindow->window, platform::WM_CLOSE, 0, 0);
      return;
    case kDefaultFont:
      SelectFont(kDefaultFont, textWindow.defaultFontFace);
      return;
    case kVersion:
      // While the variable editor is on, this item opens the editor instead of the version box.
      if (engineRecord.variableEditorOn) RunVariableEditor();
      else ShowVersionBox();
      return;
    case kSkip:
      if (SkipAllowedHere()) inputFlags.skipMode = 1;
      return;
    case kClickPage:
      // Page mode is refused while auto-click is on, and the marks stay as they were.
      if (inputFlags.autoClickOn) return;
      CheckMenuRadio(kClickPage, {kClickDefault});
      inputFlags.pageMode = 1;
      return;
    case kClickDefault:
      CheckMenuRadio(kClickDefault, {kClickPage});
      inputFlags.pageMode = 0;
      return;
    case kTextSlow:
    case kTextMiddle:
    case kTextFast:
      SetTextSpeedIndex(id);
      return;
    case kWaveOn:
    case kWaveOff:
      CheckMenuRadio(id, {kWaveOn, kWaveOff});
      // The mark and the setting are changed together. kWaveOn gives 1 and kWaveOff gives 0.
      soundSettings.soundEnabled = id == kWaveOn ? 1 : 0;
      return;
    case kAuto:
      inputFlags.autoMode = 1;
      return;
    case kCdDrive:
      RunCdDriveDialog();
      return;
    case kCdOn:
      TurnCdOn();
      return;
    case kCdOff:
      TurnCdOff();
      return;
    case kVoiceVolume:
      RunVolumeDialog();
      return;
    case kReadSkipOn:
    case kReadSkipOff:
      CheckMenuRadio(id, {kReadSkipOn, kReadSkipOff});
      readFlags.skipReadOnly = id == kReadSkipOn ? 1 : 0;
      return;
    case kReset:
      AskReset();
      return;
    case kTextSpeed:
      RunTextSpeedDialog();
      return;
    case kAutoSpeed:
      RunAutoSpeedDialog();
      return;
    default:
      // A font row: only an identifier the enumeration handed to a listed face.
      if (static_cast<int32_t>(id) < menuBar.fontCount && id < static_cast<unsigned>(kFontRowCount) &&
          menuBar.fontFaces[id][0] != '\0')
        SelectFont(id, menuBar.fontFaces[id]);
      return;
  }
}

void InstallMenuBar() {
  // The bar is built once. Later calls only bind the font-row lookup again.
  if (!menuBar.menu) {
    menuBar.menu = LoadMenuResource();
    mainWindow->menu = menuBar.menu;
    // The bar is always recorded on the main window, but it is put on the window only if it was
    // not deleted.
    if (!inputFlags.menuBarDeleted) platform::SetMenu(mainWindow->window, menuBar.menu);
  }
  compositorSeams.fontMenuIndex = FindFontRow;
}

void ApplyMenuBarFullStartDefaults() {
  menuBar.menuBarReset = 0;
  menuBar.scriptMenuBar = 0;
}

void AttachMenuBar(bool attach) {
  // Attaching is refused while the bar is deleted. Detaching is always done.
  if (attach && inputFlags.menuBarDeleted) return;
  platform::SetMenu(mainWindow->window, attach ? menuBar.menu : nullptr);
}

void CheckMenuCommand(unsigned command, bool checked) {
  // Every mark is set as a radio mark, whether it is being checked or cleared.
  platform::CheckMenuItem(menuBar.menu, command,
                          platform::MF_BYCOMMAND | platform::MF_RADIOCHECK |
                              (checked ? platform::MF_CHECKED : platform::MF_UNCHECKED));
}

void ApplyDefaultFont() {
  TextWindow& tw = textWindow;
  // Both the next and the current face become the default, so the change takes effect at once.
  platform::CopySjisBounded(tw.nextFontFace, sizeof tw.nextFontFace, tw.defaultFontFace);
  platform::CopySjisBounded(tw.fontFace, sizeof tw.fontFace, tw.defaultFontFace);
}

// The end of the define block: a bar built by resetmenu goes on the window
// and its check marks are brought into line with the settings.
void ApplyScriptMenuBar() {
  if (!menuBar.scriptMenuBar) return;
  if (!mainWindow->fullScreen) AttachMenuBar(true);
  // The posted commands run later in this order and bring each mark into line with the setting it
  // shows.
  PostMenuCommand(mainWindow->fullScreen ? kFull : kWindow);
  PostMenuCommand(soundSettings.soundEnabled ? kWaveOn : kWaveOff);
  PostMenuCommand(readFlags.skipReadOnly ? kReadSkipOn : kReadSkipOff);
  PostMenuCommand(musicPlayer.cdAudioEnabled ? kCdOn : kCdOff);
  PostMenuCommand(inputFlags.pageMode ? kClickPage : kClickDefault);
  // Only an index from 0 to 2 is posted, so a speed outside that range posts no speed command.
  if (inputFlags.textSpeedIndex >= 0 && inputFlags.textSpeedIndex <= 2) PostMenuCommand(kTextSlow + static_cast<unsigned>(inputFlags.textSpeedIndex));
  // No font item counts as checked until the posted default-font command runs SelectFont.
  menuBar.fontMenuId = -1;
  PostMenuCommand(kDefaultFont);
}

void FillBarFontMenu() {
  // When resetmenu or deletemenu ran, the bar gets no font rows.
  if (!menuBar.menuBarReset) FillFontMenu(menuBar.menu);
}
