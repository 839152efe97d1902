// The main window's procedure. It runs inside whatever pump a wait calls: it
// records input in flags for the waits, carries out menu commands, switches
// between window and full screen, paints the window from the display surface,
// keeps playback going on the 30 ms timer, and closes the engine. The process
// ends in its handling of WM_DESTROY.
#include "app/window_procedure.h"
#include "app/debug_window.h"
#include "app/full_screen.h"
#include "app/menu_bar.h"
#include "app/plugin_exec.h"
#include "app/program_entry.h"
#include "app/texts.h"
#include "core/input_flags.h"
#include "core/main_window.h"
#include "graphics/layer_plugins.h"
#include "graphics/shared_surfaces.h"
#include "interpreter/csv_file.h"
#include "interpreter/interpreter_loop.h"
#include "interpreter/script_buffer.h"
#include "interpreter/variables.h"
#include "media/movies.h"
#include "media/music.h"
#include "media/sound_channels.h"
#include "media/sound_services.h"
#include "persist/persistent_data.h"
#include "platform/gamepad.h"
#include "platform/input.h"
#include "platform/message_box.h"
#include "platform/process.h"
#include "platform/window.h"

namespace {

// Height in rows of the top strip in which, in full screen, the pointer brings back the hidden
// menu bar.
constexpr int kMenuBarRevealRows = 20;
constexpr int kSoundChannelCount = 200;
// Notifications of the engine's own child control (the text field).
constexpr unsigned kChildControlId = 1;

// Each coordinate is a signed 16-bit half of lParam, so positions left of or above the client area
// come out negative: a low word of 0xFFFE gives -2.
int PointerX(platform::LParam l) { return static_cast<int16_t>(platform::LoWord(static_cast<uintptr_t>(l))); }
int PointerY(platform::LParam l) { return static_cast<int16_t>(platform::HiWord(static_cast<uintptr_t>(l))); }

void RecordPosition(platform::LParam lParam) {
  mainWindow->lastInputX = PointerX(lParam);
  mainWindow->lastInputY = PointerY(lParam);
  inputFlags.clickPosX = mainWindow->lastInputX;
  inputFlags.clickPosY = mainWindow->lastInputY;
}

// A button release: in skip or auto mode it only ends the mode.
void HandleButtonUp(platform::LParam lParam, bool left) {
  // In skip or auto mode a release only cancels both modes; no click is recorded and the position
  // is left as it was.
  if (inputFlags.autoMode == 1 || inputFlags.skipMode == 1) {
    inputFlags.autoMode = 0;
    inputFlags.skipMode = 0;
    return;
  }
  if (left) {
    inputFlags.leftClicked = 1;
    // A left click cuts off a voice playing as an MCI wave file.
    if (inputFlags.waveIsVoice) {
      musicPlayer.StopMciWaveFile();
      inputFlags.waveIsVoice = 0;
    }
  } else {
    inputFlags.rightClicked = 1;
  }
  // The script's click-result variable gets 1 for left and -1 for right. An out-of-range index
  // stores nothing, but the request is still cleared.
  if (inputFlags.clickResultOn) {
    if (inputFlags.clickResultVar >= 0 && inputFlags.clickResultVar < kVariableCount)
      variables.numVars[inputFlags.clickResultVar] = left ? 1 : -1;
    inputFlags.clickResultOn = 0;
  }
  RecordPosition(lParam);
}

void HandleChar(platform::WindowHandle window, platform::WParam character) {
  // Any character ends skip mode, and lastInputX carries the character code to whatever wait reads
  // it.
  inputFlags.skipMode = 0;
  mainWindow->lastInputX = static_cast<int32_t>(character);
  switch (character) {
    case 'n':
      // Skip is posted rather than run here, so it arrives later as a WM_COMMAND and goes through
      // the menu handling.
      platform::PostMessage(window, platform::WM_COMMAND, menu_command::kSkip, 0);
      break;
    case ' ':
      inputFlags.leftClicked = 1;
      break;
    case '\r':
      // Enter counts as a click unless the script has asked to receive it itself.
      if (!inputFlags.reportEnter) inputFlags.leftClicked = 1;
      break;
    case 'd':
      if (script.scriptFromTextFiles) CreateDebugWindow();
      break;
    default:
      break;
  }
}

void HandlePaint(platform::WindowHandle window) {
  // A movie played synchronously draws on the window itself; validating the region stops further
  // WM_PAINT messages without drawing over it.
  if (inputFlags.directShowMovieActive && !inputFlags.movieAsync) {
    platform::ValidateRect(window, nullptr);  // the movie owns the window
    return;
  }
  platform::PaintInfo paint = platform::BeginPaint(window);
  // Painting only reaches the invalid area, so what effects drew on the
  // window elsewhere stays as it is.
  const platform::Rect area = paint.paintRect.Intersect(platform::Rect{0, 0, screenWidth, screenHeight});
  // The invalid area is cut to the screen size first: an invalid rectangle of 0,0,1000,700 on an
  // 800 by 600 screen blits only 800 by 600. Nothing is drawn while a plug-in paints, unless the
  // movie is asynchronous, or when the display surface has no bits.
  if ((!engineRecord.pluginPaintBusy || inputFlags.movieAsync) && sharedSurfaces.displaySurface.dib.bits && !area.IsEmpty())
    platform::BlitToWindow(window, area.left, area.top, area.Width(), area.Height(),
                           sharedSurfaces.displaySurface.dib.View(), area.left, area.top);
  platform::EndPaint(window, paint);
}

platform::LResult HandleClose(platform::WindowHandle window) {
  // The timer is stopped while the question is open. Answering No starts it again and returns
  // without destroying, so the window stays open.
  platform::KillTimer(window, kPlaybackTimerId);
  int answer = platform::MessageBox(window, kCloseQuestion, kCloseCaption,
                                    platform::MB_YESNO | platform::MB_ICONQUESTION);
  if (answer != platform::IDYES) {
    platform::SetTimer(window, kPlaybackTimerId, kPlaybackTimerMs);
    return 0;
  }
  // On Yes, the loop is told to quit and the modes are cleared so that no wait goes on advancing.
  // The single-instance lock and the gamepad are released, and any movie is released before
  // DestroyWindow sends WM_DESTROY.
  loopState.quitNow = 1;
  FinalizeLayers();
  inputFlags.autoMode = inputFlags.skipMode = inputFlags.autoClickOn = 0;
  platform::ReleaseInstanceLock(instanceMutex);
  instanceMutex = nullptr;
  platform::ReleaseGamepad();
  if (inputFlags.directShowMovieActive) {
    ReleaseMovie();
    inputFlags.directShowMovieActive = 0;
    engineRecord.pluginPaintBusy = 0;
  }
  platform::DestroyWindow(window);
  return 1;
}

[[noreturn]] void HandleDestroy(platform::WindowHandle window) {
  CloseDebugWindow();  // an owned window goes with its owner
  FinalizeOggBackend();
  if (inputFlags.directShowMovieActive && !inputFlags.movieAsync) ReleaseMovie();
  CloseCsvFile();
  ReleaseSoundChannels();
  // Persistent data is saved before the sound is silenced and the CD closed.
  SavePersistentData();
  SilenceAllSound();
  musicPlayer.CloseCdDevice();
  // The display mode is restored before exit so the desktop is not left in the game's mode.
  if (mainWindow && mainWindow->fullScreen) platform::SetFullscreen(window, false);
  RemoveTempDir();
  platform::PostQuitMessage(0);
  platform::Message message;
  // After PostQuitMessage the remaining messages are drained until WM_QUIT arrives, and only then
  // does the process exit with engineRecord.processExitStatus.
  while (platform::GetMessage(&message, nullptr, 0, 0)) {
  }
  platform::ExitProcess(engineRecord.processExitStatus);
}

platform::LResult HandleCommand(platform::WindowHandle window, platform::WParam wParam, platform::LParam lParam) {
  unsigned id = platform::LoWord(wParam);
  // A control notification carries the control in lParam; a menu command
  // does not, so a font row numbered 1 still reaches the menu.
  if (id == kChildControlId && lParam != 0) {
    mainWindow->lastInputX = platform::HiWord(wParam);
    return 0;
  }
  switch (id) {
    case kFullScreenCommand:
      EnterFullScreen(window);
      return 0;
    case kWindowedCommand:
      LeaveFullScreen(window);
      return 0;
    case kToggleFullScreenCommand:
      // Posts the opposite command according to the current mode, so the switch itself runs later
      // through the two cases above.
      platform::PostMessage(window, platform::WM_COMMAND,
                            mainWindow->fullScreen ? kWindowedCommand : kFullScreenCommand, 0);
      return 0;
    default:
      RunMenuCommand(id);
      return 0;
  }
}

}  // namespace

platform::LResult MainWindowProc(platform::WindowHandle window, uint32_t message, platform::WParam wParam,
                                 platform::LParam lParam) {
  // Messages that arrive before mainWindow exists, such as those sent while the window is being
  // created, get the default handling.
  if (!mainWindow) return platform::DefWindowProc(window, message, wParam, lParam);
  mainWindow->lastMessage = message;
  // The script's cursor is set again on every non-timer message while the pointer lies strictly
  // inside the screen area, so the first column and row are left out.
  if (message != platform::WM_TIMER && inputFlags.mouseCursor) {
    int x = 0, y = 0;
    platform::GetCursorPos(window, &x, &y);
    if (x > 0 && x < screenWidth && y > 0 && y < screenHeight) platform::SetCursor(window, inputFlags.mouseCursor);
  }
  switch (message) {
    case platform::WM_KEYDOWN:
    case platform::WM_SYSKEYDOWN:
      // When the script reads function keys, F10 is swallowed here so that the default handling
      // never activates the menu bar.
      if (wParam == platform::VK_F10 && inputFlags.reportFunctionKeys) return 0;
      return platform::DefWindowProc(window, message, wParam, lParam);
    case platform::WM_KEYUP:
    case platform::WM_SYSKEYUP:
      if (wParam == platform::VK_F10 && inputFlags.reportFunctionKeys) return 1;
      // In full screen F10 brings the hidden bar back as Alt does, so that it can open.
      if ((wParam == platform::VK_MENU || wParam == platform::VK_F10) && mainWindow->fullScreen && inputFlags.menuBarHidden &&
          !inputFlags.menuBarDeleted)
        ShowFullScreenMenuBar(window, true);
      // A plain key release goes on as itself, so it never opens the menu bar.
      platform::DefWindowProc(window, message, wParam, lParam);
      return 0;
    case platform::WM_CHAR:
      HandleChar(window, wParam);
      return 0;
    case platform::WM_LBUTTONDOWN:
    case platform::WM_RBUTTONDOWN:
      RecordPosition(lParam);
      return 0;
    case platform::WM_LBUTTONUP:
      HandleButtonUp(lParam, true);
      return 0;
    case platform::WM_RBUTTONUP:
      HandleButtonUp(lParam, false);
      return 0;
    case platform::WM_MOUSEMOVE:
      // Only the pointer position is kept here; the click position changes only on button
      // messages.
      mainWindow->lastInputX = PointerX(lParam);
      mainWindow->lastInputY = PointerY(lParam);
      if (!inputFlags.menuBarDeleted && mainWindow->fullScreen) {
        if (mainWindow->lastInputY < kMenuBarRevealRows && inputFlags.menuBarHidden) ShowFullScreenMenuBar(window, true);
        else if (mainWindow->lastInputY >= kMenuBarRevealRows && !inputFlags.menuBarHidden) ShowFullScreenMenuBar(window, false);
      }
      return 0;
    case platform::WM_MOUSEWHEEL:
      // The wheel delta is the signed high word, so turning the wheel toward the user gives a
      // negative value.
      mainWindow->lastInputX = static_cast<int16_t>(platform::HiWord(wParam));
      return 0;
    case platform::WM_COMMAND:
      return HandleCommand(window, wParam, lParam);
    case platform::WM_PAINT:
      HandlePaint(window);
      return 0;
    case platform::WM_SIZE: {
      int screenW = 0, screenH = 0;
      platform::GetScreenSize(&screenW, &screenH);
      // Coming back from a minimize that gave up the display mode: the screen is then wider than
      // the game, e.g. 1920 against 800. The flag is cleared and full screen is posted again, so
      // EnterFullScreen sees windowed state.
      if (wParam == platform::SIZE_RESTORED && mainWindow->fullScreen == 1 && screenW > screenWidth) {
        mainWindow->fullScreen = 0;
        platform::PostMessage(window, platform::WM_COMMAND, kFullScreenCommand, 0);
      }
      return 0;
    }
    case platform::WM_DISPLAYCHANGE:
      // Display changes the engine makes itself are skipped; otherwise a windowed game is
      // recentred when the new width is larger than the game's.
      if (!inputFlags.displaySwitching && !mainWindow->fullScreen && platform::LoWord(static_cast<uintptr_t>(lParam)) > screenWidth)
        platform::CenterWindow(window);
      return 0;
    case platform::WM_TIMER:
      // Each playback timer tick drives the sound services, including music, waves and fades.
      ServiceSoundTimer();
      return 0;
    case platform::MM_MCINOTIFY:
      // MCI completion notices go to the CD player, which can restart a looping track.
      musicPlayer.CdNotify(wParam, lParam);
      return 0;
    case platform::WM_CLOSE:
      return HandleClose(window);
    case platform::WM_DESTROY:
      // Never returns, so this case cannot fall through into the default.
      HandleDestroy(window);
    default:
      return platform::DefWindowProc(window, message, wParam, lParam);
  }
}
