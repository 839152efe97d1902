// The real program under a window manager, as a player's desktop shows it:
// geometry from the X server, pixels from screenshots of the root window and
// input as real XTEST events. Where the window and the debug window go, that
// each dialog shows its whole caption and its controls laid out, a message
// box over a dialog stacked with it, the full-screen menu bar and the radio
// items of the menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/platform/gtk/running_game.h"

namespace {

using namespace gtk_test;

bool WindowManagerRuns() {
  return Capture("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null").find("window id") != std::string::npos;
}

#define SKIP_WITHOUT_WINDOW_MANAGER()                                                                  \
  do {                                                                                                 \
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";                                         \
    if (::access(OmbrelPath().c_str(), X_OK) != 0) GTEST_SKIP() << "ombrel is not built";             \
    if (!HaveTools({"xwininfo", "xprop", "xdotool", "import"}))                                        \
      GTEST_SKIP() << "xwininfo, xprop, xdotool or import is missing";                                 \
    if (!WindowManagerRuns()) GTEST_SKIP() << "no window manager (run under scripts/with-window-manager.sh)"; \
  } while (0)

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

Box Screen() {
  const std::string root = Capture("xwininfo -root");
  return Box{0, 0, Field(root, "Width:"), Field(root, "Height:")};
}

// The main window's client is its menu bar above the picture.
Box PictureOf(const Box& client, int height) { return Box{client.left, client.bottom - height, client.right, client.bottom}; }

TEST(WindowManager, ThePictureIsCentredAtStartAndAfterFullScreen) {
  SKIP_WITHOUT_WINDOW_MANAGER();
  RunningGame game(";mode640\n*define\ncaption \"Ombrel配置\"\ngame\n*start\nwait 2000\nmenu_full\nwait 1500\n"
                   "menu_window\nwait 20000\nend\n");
  const Box screen = Screen();
  const Box before = PictureOf(ClientBox(MappedWindowInfo("Ombrel配置")), 480);
  EXPECT_EQ(before.left, screen.Width() / 2 - 320);
  EXPECT_EQ(before.top, screen.Height() / 2 - 240) << "the picture, not the window with its bar, is centred";
  // Through full screen and back.
  WindowInfo("Ombrel配置", 100, [&](const std::string& i) { return Field(i, "Width:") == screen.Width(); });
  WindowInfo("Ombrel配置", 100, [&](const std::string& i) { return Field(i, "Width:") == 640; });
  Pause(500);
  const Box after = PictureOf(ClientBox(MappedWindowInfo("Ombrel配置")), 480);
  EXPECT_EQ(after.left, before.left);
  EXPECT_EQ(after.top, before.top) << "the window moved after a round trip through full screen";
}

TEST(WindowManager, TheDebugWindowOpensBelowThePicture) {
  SKIP_WITHOUT_WINDOW_MANAGER();
  RunningGame game(";mode640\n*define\ncaption \"Ombrel本窓\"\ncreatedebugwindow\ngame\n*start\nwait 20000\nend\n");
  const Box main = FrameBox(MappedWindowInfo("Ombrel本窓"));
  const Box debug = FrameBox(MappedWindowInfo("デバッグウィンドウ"));
  EXPECT_EQ(debug.left, main.left);
  EXPECT_EQ(debug.top, main.top + 480 + 40);
}

// The window manager's label window in the frame's title bar: the widest
// child of the title, the widest window of the frame above the client.
Box TitleLabel(const std::string& clientInfo) {
  const Box client = ClientBox(clientInfo);
  const auto parentOf = [](const std::string& id) {
    const std::string tree = Capture("xwininfo -children -id " + id);
    const size_t at = tree.find("Parent window id: ");
    return at == std::string::npos ? std::string() : tree.substr(at + 18, tree.find(' ', at + 18) - at - 18);
  };
  const auto widestAbove = [](const std::string& id, int bottom, bool directOnly) {
    const std::string tree = Capture("xwininfo " + std::string(directOnly ? "-children" : "-tree") + " -id " + id);
    Box best;
    std::string bestId;
    size_t at = 0;
    while ((at = tree.find("\n", at)) != std::string::npos) {
      ++at;
      const size_t line = tree.find_first_not_of(' ', at);
      if (line == std::string::npos || tree.compare(line, 2, "0x") != 0) continue;
      const std::string row = tree.substr(line, tree.find('\n', line) - line);
      int w = 0, h = 0, rx = 0, ry = 0, ax = 0, ay = 0;
      const size_t geometry = row.rfind(")  ");
      if (geometry == std::string::npos ||
          std::sscanf(row.c_str() + geometry + 3, "%dx%d%d%d %d%d", &w, &h, &rx, &ry, &ax, &ay) != 6)
        continue;
      if (ay + h <= bottom && h > 4 && w > best.Width()) {
        best = Box{ax, ay, ax + w, ay + h};
        bestId = row.substr(0, row.find(' '));
      }
    }
    return std::make_pair(best, bestId);
  };
  const std::string frame = parentOf(WindowId(clientInfo));
  const auto title = widestAbove(frame, client.top, false);
  return widestAbove(title.second, client.top, true).first;
}

// The columns of the label its text covers: pixels unlike the label's own
// left edge in their row.
int TextWidthIn(const Screenshot& shot, const Box& label) {
  int first = -1, last = -1;
  for (int x = label.left; x < label.right; ++x)
    for (int y = label.top; y < label.bottom; ++y)
      if (shot.At(x, y).DistanceTo(shot.At(label.left, y)) > 90) {
        if (first < 0) first = x;
        last = x;
        break;
      }
  return first < 0 ? 0 : last - first + 1;
}

std::vector<long> VisibleWindows(const std::string& name) {
  std::vector<long> ids;
  const std::string list = Capture("xdotool search --onlyvisible --name '^" + name + "$' 2>/dev/null");
  for (size_t at = 0; at < list.size();) {
    char* end = nullptr;
    const long id = std::strtol(list.c_str() + at, &end, 10);
    if (end == list.c_str() + at) break;
    ids.push_back(id);
    at = static_cast<size_t>(end - list.c_str()) + 1;
  }
  return ids;
}

// Clicks the first item of the bar, which runs it.
void ClickFirstBarItem(const Box& client) {
  Capture("xdotool mousemove " + std::to_string(client.left + 12) + " " + std::to_string(client.top + 8) +
          " sleep 0.2 click 1");
}

// Each dialog's caption is drawn as wide as the same caption on the main
// window, where it has all the room it needs: nothing of it is cut.
TEST(WindowManager, EveryDialogShowsItsWholeCaption) {
  SKIP_WITHOUT_WINDOW_MANAGER();
  struct Case {
    const char* caption;
    const char* keyword;
  };
  for (const Case& c : {Case{"ボリュームの設定", "dwavevolume"}, Case{"ＣＤドライブ選択", "cddrive"},
                        Case{"文字表示設定", "textspeed"}, Case{"オートモード速度設定", "autospeed"}}) {
    SCOPED_TRACE(c.caption);
    RunningGame game(std::string("*define\ncaption \"") + c.caption + "\"\nresetmenu\ninsertmenu \"開く\"," +
                     c.keyword + "\ngame\n*start\nwait 20000\nend\n");
    const std::string main = MappedWindowInfo(c.caption);
    ClickFirstBarItem(ClientBox(main));
    // The dialog is the other window of that name.
    const long mainId = std::strtol(WindowId(main).c_str(), nullptr, 16);
    std::string dialog;
    for (int attempt = 0; attempt < 50 && dialog.empty(); ++attempt) {
      Pause(100);
      for (long id : VisibleWindows(c.caption))
        if (id != mainId) dialog = Capture("xwininfo -id " + std::to_string(id));
    }
    ASSERT_FALSE(dialog.empty()) << "the dialog did not open";
    Pause(400);
    const Screenshot shot(game.Game());
    ASSERT_TRUE(shot.Valid());
    const int whole = TextWidthIn(shot, TitleLabel(main));
    EXPECT_GT(whole, 0);
    // The active and the inactive caption may differ by a shaded pixel.
    EXPECT_NEAR(TextWidthIn(shot, TitleLabel(dialog)), whole, 2);
  }
}

// The input dialog refuses a text too long with a box of the same caption,
// which the window manager keeps above the dialog it stands for.
TEST(WindowManager, AMessageBoxOverADialogIsTransientForIt) {
  SKIP_WITHOUT_WINDOW_MANAGER();
  RunningGame game("*define\ncaption \"Ombrel入力\"\ngame\n*start\ninputstr $1,\"名前\",2,0\nwait 20000\nend\n");
  const std::string dialog = MappedWindowInfo("文字列入力");
  const long dialogId = std::strtol(WindowId(dialog).c_str(), nullptr, 16);
  Pause(300);
  Capture("xdotool type --delay 50 abcd");
  Capture("xdotool key Return");
  long boxId = 0;
  for (int attempt = 0; attempt < 50 && boxId == 0; ++attempt) {
    Pause(100);
    for (long id : VisibleWindows("文字列入力"))
      if (id != dialogId) boxId = id;
  }
  ASSERT_NE(boxId, 0) << "no box refused the text";
  const std::string transientFor = Capture("xprop -id " + std::to_string(boxId) + " WM_TRANSIENT_FOR");
  const size_t at = transientFor.find("# ");
  ASSERT_NE(at, std::string::npos) << transientFor;
  EXPECT_EQ(std::strtol(transientFor.c_str() + at + 2, nullptr, 16), dialogId) << transientFor;
}

// Groups of set entries, apart where at least `gap` unset ones lie between.
std::vector<std::pair<int, int>> Runs(const std::vector<bool>& set, int gap) {
  std::vector<std::pair<int, int>> runs;
  int unset = gap;
  for (int i = 0; i < static_cast<int>(set.size()); ++i) {
    if (!set[i]) {
      ++unset;
      continue;
    }
    if (unset >= gap || runs.empty()) runs.emplace_back(i, i);
    runs.back().second = i;
    unset = 0;
  }
  return runs;
}

// What a window's client area shows besides its background (the colour of
// its bottom left corner), by rows or by columns of a band of rows.
struct Content {
  const Screenshot& shot;
  Box client;
  bool Drawn(int x, int y) const {
    return shot.At(client.left + x, client.top + y).DistanceTo(shot.At(client.left + 1, client.bottom - 2)) > 30;
  }
  std::vector<bool> Rows() const {
    std::vector<bool> rows(client.Height());
    for (int y = 0; y < client.Height(); ++y)
      for (int x = 0; x < client.Width() && !rows[y]; ++x) rows[y] = Drawn(x, y);
    return rows;
  }
  std::vector<bool> Columns(int top, int bottom) const {
    std::vector<bool> columns(client.Width());
    for (int x = 0; x < client.Width(); ++x)
      for (int y = top; y <= bottom && !columns[x]; ++y) columns[x] = Drawn(x, y);
    return columns;
  }
};

// The drop-down list at the top, the two buttons side by side below it.
TEST(WindowManager, TheCdDriveDialogHasItsListAboveItsButtons) {
  SKIP_WITHOUT_WINDOW_MANAGER();
  RunningGame game("*define\ncaption \"Ombrel\"\nresetmenu\ninsertmenu \"開く\",cddrive\ngame\n*start\nwait 20000\nend\n");
  ClickFirstBarItem(ClientBox(MappedWindowInfo("Ombrel")));
  const Box dialog = ClientBox(MappedWindowInfo("ＣＤドライブ選択"));
  Pause(400);
  const Screenshot shot(game.Game());
  ASSERT_TRUE(shot.Valid());
  const Content content{shot, dialog};
  const auto bands = Runs(content.Rows(), 3);
  ASSERT_EQ(bands.size(), 2u) << "a band of the list and one of the buttons";
  EXPECT_LT(bands[0].first, 24) << "nothing but a margin above the list";
  EXPECT_EQ(Runs(content.Columns(bands[0].first, bands[0].second), 3).size(), 1u) << "the list alone";
  EXPECT_EQ(Runs(content.Columns(bands[1].first, bands[1].second), 3).size(), 2u) << "two buttons apart";
}

// Each slider stands under its label: with delbgmvol the music's pair is
// not shown.
TEST(WindowManager, DelbgmvolLeavesTheMusicSliderOutOfTheVolumeDialog) {
  SKIP_WITHOUT_WINDOW_MANAGER();
  for (const auto& [define, columns] : {std::pair<const char*, size_t>{"", 3}, {"delbgmvol\n", 2}}) {
    SCOPED_TRACE(define);
    RunningGame game(std::string("*define\ncaption \"Ombrel\"\n") + define +
                     "game\n*start\nmenu_dwavvol\nwait 20000\nend\n");
    const Box dialog = ClientBox(MappedWindowInfo("ボリュームの設定"));
    Pause(400);
    const Screenshot shot(game.Game());
    ASSERT_TRUE(shot.Valid());
    const Content content{shot, dialog};
    EXPECT_EQ(Runs(content.Columns(0, dialog.Height() - 1), 6).size(), columns);
  }
}

// In full screen the bar comes back over the letterbox when the pointer
// reaches the top rows: drawn opaque in the colours it has in the window.
// F10 opens it without a word from GTK on the standard error.
TEST(WindowManager, TheFullScreenBarIsOpaqueAndF10OpensItQuietly) {
  SKIP_WITHOUT_WINDOW_MANAGER();
  RunningGame game(";mode640\n*define\ncaption \"Ombrel全画面\"\ngame\n*start\nwait 1500\nmenu_full\nwait 20000\nend\n");
  const Box screen = Screen();
  const Box client = ClientBox(MappedWindowInfo("Ombrel全画面"));
  Rgb windowed;
  {
    const Screenshot shot(game.Game());
    ASSERT_TRUE(shot.Valid());
    windowed = shot.At(client.right - 4, client.top + 4);  // past the first row's items
  }
  const std::string full =
      WindowInfo("Ombrel全画面", 100, [&](const std::string& i) { return Field(i, "Width:") == screen.Width(); });
  ASSERT_EQ(Field(full, "Width:"), screen.Width()) << "not in full screen";
  Pause(500);
  Capture("xdotool mousemove 640 400 sleep 0.3 mousemove 640 5 sleep 0.6");
  {
    const Screenshot shot(game.Game());
    ASSERT_TRUE(shot.Valid());
    const Rgb bar = shot.At(screen.right - 4, 4);
    EXPECT_LT(bar.DistanceTo(windowed), 12) << "the bar's background is " << bar.r << "," << bar.g << "," << bar.b
                                            << ", in the window " << windowed.r << "," << windowed.g << "," << windowed.b;
  }
  Capture("xdotool mousemove 640 400 sleep 0.4 key F10 sleep 0.6 key Escape sleep 0.2");
  EXPECT_EQ(game.Errors().find("no trigger event"), std::string::npos) << game.Errors();
}

// The text speeds are one choice among three: their marks are drawn round,
// as radio items, not as check boxes. F10 and Right thrice open their popup;
// the mark of its last row (unset) is round when the corners of its box are
// as light as the menu around it.
TEST(WindowManager, TheTextSpeedsAreDrawnAsRadioItems) {
  SKIP_WITHOUT_WINDOW_MANAGER();
  RunningGame game(";mode640\n*define\ncaption \"Ombrel速度\"\ngame\n*start\nwait 20000\nend\n");
  const Box picture = PictureOf(ClientBox(MappedWindowInfo("Ombrel速度")), 480);
  Pause(300);
  Capture("xdotool key F10 sleep 0.3 key Right sleep 0.2 key Right sleep 0.2 key Right sleep 0.6");
  const Screenshot shot(game.Game());
  ASSERT_TRUE(shot.Valid());
  const Rgb white{255, 255, 255};
  // The popup: the light pixels over the black picture.
  Box popup{picture.right, picture.bottom, picture.left, picture.top};
  for (int y = picture.top; y < picture.bottom; ++y)
    for (int x = picture.left; x < picture.right; ++x)
      if (shot.At(x, y).DistanceTo(white) < 30) {
        popup = Box{std::min(popup.left, x), std::min(popup.top, y), std::max(popup.right, x + 1),
                    std::max(popup.bottom, y + 1)};
      }
  ASSERT_GT(popup.Width(), 20) << "the popup did not open";
  // The mark of the last row: the dark pixels at its left end.
  // The light part is the two rows under the first, which is highlighted.
  const int rowTop = popup.top + popup.Height() / 2;
  Box mark{popup.right, popup.bottom, popup.left, popup.top};
  // Inside the popup's frame.
  for (int y = rowTop; y < popup.bottom - 2; ++y)
    for (int x = popup.left + 2; x < popup.left + 24; ++x)
      if (shot.At(x, y).DistanceTo(white) > 150)
        mark = Box{std::min(mark.left, x), std::min(mark.top, y), std::max(mark.right, x + 1), std::max(mark.bottom, y + 1)};
  ASSERT_GT(mark.Width(), 6) << "no mark in the last row";
  SCOPED_TRACE(testing::Message() << "the mark at " << mark.left << "," << mark.top << " " << mark.Width() << "x"
                                  << mark.Height() << ", the popup at " << popup.left << "," << popup.top);
  for (const auto& [x, y] : {std::pair{mark.left + 1, mark.top + 1}, {mark.right - 2, mark.top + 1},
                             {mark.left + 1, mark.bottom - 2}, {mark.right - 2, mark.bottom - 2}})
    EXPECT_LT(shot.At(x, y).DistanceTo(white), 60) << "a square corner at " << x << "," << y;
}

}  // namespace
