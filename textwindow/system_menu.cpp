// RunSystemMenu: the right-click action and the items of the system menu.
// The text layer and its alpha map are put aside while the menu draws over
// the screen and brought back afterwards, except after a load or a reset,
// which rebuild them, and after the items that clear the page.
#include "textwindow/system_menu.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/error_captions.h"
#include "core/input_flags.h"
#include "core/main_window.h"
#include "core/menu_command_ids.h"
#include "core/report_error.h"
#include "graphics/bit_blt.h"
#include "graphics/compose_screen.h"
#include "graphics/layer_plugins.h"
#include "graphics/play_effect.h"
#include "graphics/shared_surfaces.h"
#include "interpreter/call_stack.h"
#include "interpreter/interpreter_loop.h"
#include "interpreter/labels.h"
#include "interpreter/script_buffer.h"
#include "media/sound_services.h"
#include "persist/load_game.h"
#include "persist/save_points.h"
#include "platform/input.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "textwindow/animation_tick.h"
#include "textwindow/choices.h"
#include "textwindow/click_wait.h"
#include "textwindow/lookback_viewer.h"
#include "textwindow/menu_dialog_seams.h"
#include "textwindow/right_click_settings.h"
#include "textwindow/text_window.h"
#include "textwindow/texts.h"
#include "textwindow/window_operations.h"

namespace {

constexpr uint32_t kKeyPollMs = 5;
constexpr int kSlotLabelSize = 256;

void RemovePending(uint32_t id) {
  platform::Message message;
  while (platform::PeekMessage(&message, nullptr, id, id, platform::PM_REMOVE)) {
  }
}

// Clears systemMenuActive on every way out of RunSystemMenu, a reported
// error's unwinding included.
class SystemMenuGuard {
 public:
  SystemMenuGuard() { textWindow.systemMenuActive = 1; }
  ~SystemMenuGuard() { textWindow.systemMenuActive = 0; }
  SystemMenuGuard(const SystemMenuGuard&) = delete;
  SystemMenuGuard& operator=(const SystemMenuGuard&) = delete;
};

void ShowWholeScreen() {
  ComposeWholeScreen();
  PlayEffect(1, 0, nullptr, nullptr);
}

void ShowWithWindowEffect() {
  const TextWindow& tw = textWindow;
  ComposeWholeScreen();
  PlayEffect(tw.windowEffectType, tw.windowEffectMs, tw.windowEffectMask, nullptr);
}

// The page's ink off the text layer and the alpha map (the backup keeps it).
void ClearTextLayer() {
  TextWindow& tw = textWindow;
  if (tw.textLayerSurface.HasImage()) tw.textLayerSurface.FillSurfaceRect(0, 0, screenWidth, screenHeight, 0);
  std::memset(tw.textAlphaMap, 0, std::min<size_t>(size_t(screenWidth) * screenHeight, sizeof tw.textAlphaMap));
}

// Step 8: the page back and the whole screen shown again.
void RestoreScreen() {
  RestoreTextLayerAfterMenu();
  ShowWholeScreen();
}

bool AnyKeyEndsErase() {
  return platform::IsForegroundWindow(mainWindow->window) &&
         (IsKeyDown(platform::VK_SPACE) || IsKeyDown(platform::VK_ESCAPE));
}

// The window and its chips hidden until a click, a right click, Space or Esc.
void HideWindowUntilClick() {
  TextWindow& tw = textWindow;
  const int32_t visible = tw.textWindowVisible;
  tw.textWindowVisible = 0;
  SetWindowChipsVisible(0);
  tw.textWindowErased = 1;
  ComposeWholeScreen();
  tw.textWindowErased = 0;
  PlayEffect(tw.windowEffectType, tw.windowEffectMs, tw.windowEffectMask, nullptr);
  RemovePending(platform::WM_LBUTTONUP);
  RemovePending(platform::WM_LBUTTONDOWN);
  inputFlags.rightClicked = 0;
  while (!resetRequested && !WaitMustEnd()) {
    if (mainWindow->PumpMessageOrSleep() && (inputFlags.leftClicked || inputFlags.rightClicked || AnyKeyEndsErase())) break;
    AdvanceAnimations();
  }
  while (AnyKeyEndsErase() && !WaitMustEnd()) IdleWait(kKeyPollMs);
  inputFlags.leftClicked = inputFlags.rightClicked = 0;
  tw.textWindowVisible = visible;
  RemovePending(platform::WM_LBUTTONUP);
  SetWindowChipsVisible(1);
  ShowWithWindowEffect();
}

// The slot menu, the question and, on yes, the save or the load. A reset
// requested meanwhile, or a game loaded (it rebuilt the screen), ends it
// without putting the page back.
void SaveOrLoad(bool save) {
  TextWindow& tw = textWindow;
  const int32_t visible = tw.textWindowVisible;
  ClearTextLayer();
  for (;;) {
    // Every list darkens the screen afresh, so nothing of the menu it came
    // from shows beside a short one.
    tw.menuDrawMode = 0;
    char label[kSlotLabelSize] = {};
    const int slot = menuDialogSeams.chooseSaveSlot(save ? 1 : 0, label);
    if (slot < 0) break;
    // The label is the script's own text: it goes in as text, never as a format.
    const std::string question = std::string(label) + (save ? kSaveQuestion : kLoadQuestion);
    ClearTextLayer();
    tw.menuDrawMode = 0;
    if (menuDialogSeams.askYesNo(question.c_str()) == 1) {
      if (save) {
        WriteSaveFile(slot + 1);
        break;
      }
      // A slot whose file went away or cannot be read loads nothing: the
      // game goes on as it was.
      if (LoadGame(slot + 1)) {
        tw.gameLoaded = 1;
        return;
      }
      break;
    }
    if (resetRequested) return;
    ClearTextLayer();
  }
  if (rightClickSettings.systemCallPending) tw.textWindowVisible = visible;
  RestoreScreen();
}

void RequestReset() {
  StopAllSound(1);
  resetPending = 1;
}

// What an item did to the menu around it.
enum class ItemEnd { kDone, kShowListAgain };

// After no to a question: the list again from the menu; for an item code
// the screen as it was.
ItemEnd Declined(int code, int32_t visible) {
  if (code == kMenuItemRightClick) return ItemEnd::kShowListAgain;
  if (rightClickSettings.systemCallPending) textWindow.textWindowVisible = visible;
  RestoreScreen();
  return ItemEnd::kDone;
}

ItemEnd AskAndResetOrEnd(int code, bool reset) {
  TextWindow& tw = textWindow;
  const int32_t visible = tw.textWindowVisible;
  ClearTextLayer();
  tw.menuDrawMode = 0;
  if (menuDialogSeams.askYesNo(reset ? kResetQuestion : kEndQuestion) != 1) {
    if (resetRequested) return ItemEnd::kDone;
    return Declined(code, visible);
  }
  if (reset) {
    RequestReset();
  } else {
    FinalizeLayers();
    platform::DestroyWindow(mainWindow->window);
  }
  return ItemEnd::kDone;
}

ItemEnd ResetByMessageBox(int code) {
  const int32_t visible = textWindow.textWindowVisible;
  const int answer = platform::MessageBox(mainWindow->window, kResetDialogText, kResetDialogCaption,
                                          platform::MB_YESNO | platform::MB_ICONQUESTION);
  if (answer == platform::IDYES) {
    RequestReset();
    return ItemEnd::kDone;
  }
  return Declined(code, visible);
}

ItemEnd PerformItem(int code, int item, int32_t windowWasDrawn) {
  TextWindow& tw = textWindow;
  switch (item) {
    case kMenuItemLookback:
      ShowWholeScreen();
      if (code == kMenuItemRightClick) {
        RestoreTextLayerAfterMenu();
        if (ShowLookback() == 0) ShowWholeScreen();
      } else {
        ShowLookback();
      }
      return ItemEnd::kDone;
    case kMenuItemWindowErase:
      if (code == kMenuItemRightClick) RestoreTextLayerAfterMenu();
      if (code != kMenuItemRightClick || windowWasDrawn) HideWindowUntilClick();
      else ShowWholeScreen();  // nothing to hide: the menu off the screen
      return ItemEnd::kDone;
    case kMenuItemSkip:
      platform::PostMessage(mainWindow->window, platform::WM_COMMAND, menu_command::kSkip, 0);
      RestoreScreen();
      return ItemEnd::kDone;
    case kMenuItemSaveDialog:
    case kMenuItemLoadDialog:
      RunSaveLoadDialog(item == kMenuItemSaveDialog);
      return ItemEnd::kDone;
    case kMenuItemSave:
    case kMenuItemLoad:
      SaveOrLoad(item == kMenuItemSave);
      return ItemEnd::kDone;
    case kMenuItemReset:
    case kMenuItemEnd:
      return AskAndResetOrEnd(code, item == kMenuItemReset);
    case kMenuItemResetDialog:
      return ResetByMessageBox(code);
    default:
      // lookback2 and any other code: the page cleared, the window hidden,
      // and the picture shown without it.
      ClearTextPage();
      tw.textWindowVisible = 0;
      tw.textWindowDrawn = 0;
      ShowWholeScreen();
      return ItemEnd::kDone;
  }
}

void EnterRightClickSubroutine() {
  if (callStackDepth > kCallStackCapacity - 1) ReportError(kCaptionStackError, kRgosubStackOverflow);
  textWindow.returnedFromGosub = 1;
  callStack[callStackDepth++] = scriptPos;
  JumpToLabel(rightClickSettings.rightGosubLabel);
}

}  // namespace

ScreenBackup menuScreenBackup;
RightClickSettings rightClickSettings;

void SaveTextLayerForMenu() { menuScreenBackup.Save(); }

void RestoreTextLayerAfterMenu() { menuScreenBackup.Restore(); }

void RunSystemMenu(int code) {
  TextWindow& tw = textWindow;
  RightClickSettings& rc = rightClickSettings;
  if (code == kMenuItemRightClick && (rc.rightClickMode == kRightClickOff || rc.rightClickMenuMode == 0)) return;
  if (tw.systemMenuActive) return;
  SystemMenuGuard guard;
  if (rc.rightClickMode == kRightClickSubroutine) {
    if (code == kMenuItemRightClick) EnterRightClickSubroutine();
    return;
  }
  if (rc.rightClickMode == kRightClickLookback) {
    ShowLookback();
    return;
  }
  if (rc.rightClickMode == kRightClickHideWindow && code == kMenuItemRightClick) {
    HideWindowUntilClick();
    return;
  }
  const int32_t windowWasDrawn = tw.textWindowDrawn;
  SaveTextLayerForMenu();
  for (;;) {
    tw.menuDrawMode = 0;
    tw.textWindowDrawn = 0;
    int item = code;
    if (code == kMenuItemRightClick) {
      ClearTextLayer();
      const int k = WaitForSelection(rc.rightMenuCount, 0, 0, rc.rightMenuEntries);
      if (resetRequested || WaitMustEnd()) return;
      if (k < 0 || k >= rc.rightMenuCount) {
        RestoreScreen();
        return;
      }
      item = rc.rightMenuCodes[k];
    }
    if (PerformItem(code, item, windowWasDrawn) == ItemEnd::kDone) return;
  }
}
