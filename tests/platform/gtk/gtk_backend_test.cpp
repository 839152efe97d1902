// The GTK backend on a real (virtual) X display: exact client size, the
// backing image on the screen pixel for pixel, full screen scaling with the
// pointer mapped back, key and button events as messages, message boxes, the
// menu bar and its pause, dialogs, and a text field typed into in place.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <initializer_list>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/dialog.h"
#include "platform/dialog_model.h"
#include "platform/menu.h"
#include "platform/text_field.h"
#include "platform/gtk/gtk_cursor.h"
#include "platform/gtk/gtk_native_window.h"
#include "platform/input.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/queue_internal.h"
#include "platform/window.h"

namespace {

using namespace platform;

// The client size in pixels; the full-screen test derives its scale and bars from these two.
constexpr int kWidth = 320;
constexpr int kHeight = 200;

// An RGB triple; the defaulted == compares all three channels.
struct Colour {
  uint8_t r, g, b;
  friend bool operator==(const Colour&, const Colour&) = default;
};

// Top-left, top-right, bottom-left and bottom-right, in the index order QuadrantColour computes.
constexpr Colour kQuadrants[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {0x12, 0x34, 0x56}};
constexpr Colour kBlock{250, 200, 10};
// Left, top, right and bottom, with right and bottom exclusive as Paint's loops read them, so the
// block covers x 100..109 and y 50..57, all inside the top-left quadrant.
constexpr Rect kBlockRect{100, 50, 110, 58};

// One list shared by every test; RecordingProc appends to it, and tests clear it before the part
// they check.
std::vector<Message>& Received() {
  static std::vector<Message> messages;
  return messages;
}

// Forwarding to the default procedure keeps its behaviour, such as WM_CLOSE destroying the window.
LResult RecordingProc(WindowHandle window, uint32_t id, WParam wParam, LParam lParam) {
  Received().push_back(Message{window, id, wParam, lParam, 0});
  return DefWindowProc(window, id, wParam, lParam);
}

// For 320 by 200, the point (200, 50) gives index 0 + 1 = 1, green, and (10, 150) gives 2, blue.
Colour QuadrantColour(int x, int y, int width, int height) {
  return kQuadrants[(y >= height / 2 ? 2 : 0) + (x >= width / 2 ? 1 : 0)];
}

// Writes each pixel as blue, green, red bytes into the backing image, then presents just this
// rectangle to the screen.
void Paint(WindowHandle window, const Rect& rect, const std::function<Colour(int, int)>& colourAt) {
  ImageView image = GetWindowImage(window);
  for (int y = rect.top; y < rect.bottom; ++y)
    for (int x = rect.left; x < rect.right; ++x) {
      Colour c = colourAt(x, y);
      uint8_t* p = image.PixelAt(x, y);
      p[0] = c.b;
      p[1] = c.g;
      p[2] = c.r;
    }
  PresentWindowRect(window, rect);
}

// Dispatches messages (GTK is drained by every peek) until `done` or 3 s.
bool PumpUntil(const std::function<bool()>& done) {
  // Three seconds bounds every wait, so a backend that never gets there fails the test instead of
  // hanging it.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (std::chrono::steady_clock::now() < deadline) {
    Message m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(m);
      DispatchMessage(m);
    }
    // done is checked after each full drain and once more after the deadline, so a change at the
    // last moment still counts.
    if (done()) return true;
    Sleep(2);
  }
  return done();
}

gtk::NativeWindow* Native(WindowHandle window) { return gtk::NativeOf(window); }

// Reads the drawing area's pixels back from the display; a null result is counted by Mismatches as
// every pixel wrong.
GdkPixbuf* ReadBack(WindowHandle window, int x, int y, int width, int height) {
  return gdk_pixbuf_get_from_window(gtk_widget_get_window(Native(window)->area), x, y, width, height);
}

// The pixel's bytes start at y times the row stride plus x times the channel count: with stride
// 960 and 3 channels, (2, 1) starts at byte 966, read as red, green, blue.
Colour PixelOf(GdkPixbuf* pixbuf, int x, int y) {
  const guchar* p = gdk_pixbuf_get_pixels(pixbuf) + y * gdk_pixbuf_get_rowstride(pixbuf) +
                    x * gdk_pixbuf_get_n_channels(pixbuf);
  return Colour{p[0], p[1], p[2]};
}

// Number of screen pixels of the client area that differ from the picture.
int Mismatches(WindowHandle window, const std::function<Colour(int, int)>& expected) {
  // A failed read-back counts all 64000 pixels as wrong.
  GdkPixbuf* pixbuf = ReadBack(window, 0, 0, kWidth, kHeight);
  if (!pixbuf) return kWidth * kHeight;
  int wrong = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) wrong += !(PixelOf(pixbuf, x, y) == expected(x, y));
  g_object_unref(pixbuf);
  return wrong;
}

// The allocated size is what GTK actually gave the drawing area after layout, not what was asked
// for.
bool AreaHasSize(WindowHandle window, int width, int height) {
  GtkWidget* area = Native(window)->area;
  return gtk_widget_get_allocated_width(area) == width && gtk_widget_get_allocated_height(area) == height;
}

// The hardware keycode and group come from the display's keymap entry for keyval, so that Shift+1
// still reads as the '1' key; with no entry both stay 0. expectHandled false is for keys the
// focused widget may leave unclaimed.
void SendKey(WindowHandle window, guint keyval, GdkModifierType state, bool press, bool expectHandled = true) {
  GtkWidget* toplevel = Native(window)->toplevel;
  GdkKeymapKey* keys = nullptr;
  gint count = 0;
  gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gtk_widget_get_display(toplevel)), keyval, &keys,
                                    &count);
  GdkEvent* event = gdk_event_new(press ? GDK_KEY_PRESS : GDK_KEY_RELEASE);
  // The event takes its own reference to the window, which gdk_event_free later releases.
  event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(toplevel)));
  event->key.keyval = keyval;
  event->key.state = state;
  event->key.hardware_keycode = count > 0 ? static_cast<guint16>(keys[0].keycode) : 0;
  event->key.group = count > 0 ? static_cast<guint8>(keys[0].group) : 0;
  // The keymap's entry array is owned by the caller and freed here.
  g_free(keys);
  gboolean handled = gtk_widget_event(toplevel, event);
  if (expectHandled) {
    EXPECT_TRUE(handled) << gdk_keyval_name(keyval);
  }
  gdk_event_free(event);
}

// x and y are in drawing-area pixels; in full screen these are screen pixels, not client pixels.
void SendButton(WindowHandle window, GdkEventType type, guint button, double x, double y) {
  GtkWidget* area = Native(window)->area;
  GdkEvent* event = gdk_event_new(type);
  event->button.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(area)));
  event->button.button = button;
  event->button.x = x;
  event->button.y = y;
  gtk_widget_event(area, event);
  gdk_event_free(event);
}

// Takes the queued messages of the kinds asked for (translating key presses
// on the way, so WM_CHAR follows its key), dropping everything else.
void SendScroll(WindowHandle window, GdkScrollDirection direction, double deltaY) {
  GtkWidget* area = Native(window)->area;
  GdkEvent* event = gdk_event_new(GDK_SCROLL);
  event->scroll.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(area)));
  event->scroll.direction = direction;
  event->scroll.delta_y = deltaY;
  // A fixed position, which WM_MOUSEWHEEL carries back in its lParam.
  event->scroll.x = 30;
  event->scroll.y = 40;
  gtk_widget_event(area, event);
  gdk_event_free(event);
}

// Peeks until the queue is empty, so messages of other kinds are consumed as well as the ones
// returned.
std::vector<Message> TakeQueued(std::initializer_list<uint32_t> ids) {
  std::vector<Message> taken;
  Message m;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
    // The paint is validated rather than dispatched, so the window is no longer marked for
    // repainting.
    if (m.id == WM_PAINT) ValidateRect(m.window, nullptr);
    // Translating before filtering queues the WM_CHAR of a key down during this same loop, right
    // after its key message.
    TranslateMessage(m);
    if (std::find(ids.begin(), ids.end(), m.id) != ids.end()) taken.push_back(m);
  }
  return taken;
}

// SetUp skips the test without a display, else shows a 320 by 200 window painted in quadrants,
// waits until it is mapped and clears Received so each test sees only its own messages.
class GtkBackend : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY") || !gtk::TryStartGtk(nullptr, nullptr)) GTEST_SKIP() << "no X display";
    WindowSpec spec;
    spec.procedure = RecordingProc;
    spec.clientWidth = kWidth;
    spec.clientHeight = kHeight;
    spec.style = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    window_ = CreateWindow(spec);
    ShowWindow(window_, SW_SHOWNORMAL);
    Paint(window_, Rect{0, 0, kWidth, kHeight}, [](int x, int y) { return QuadrantColour(x, y, kWidth, kHeight); });
    ASSERT_TRUE(PumpUntil([&] { return gtk_widget_get_mapped(Native(window_)->area); }));
    Received().clear();
  }

  void TearDown() override {
    // Null when the test already destroyed the window, as the close box test does.
    if (window_) DestroyWindow(window_);
    // One more pump lets the destruction's events through before the next test starts.
    PumpUntil([] { return true; });
  }

  WindowHandle window_ = nullptr;
};

TEST_F(GtkBackend, ClientAreaHasTheExactSizeAndShowsTheBackingImage) {
  EXPECT_TRUE(PumpUntil([&] { return AreaHasSize(window_, kWidth, kHeight); }));
  auto quadrants = [](int x, int y) { return QuadrantColour(x, y, kWidth, kHeight); };
  EXPECT_TRUE(PumpUntil([&] { return Mismatches(window_, quadrants) == 0; }))
      << Mismatches(window_, quadrants) << " pixels differ";

  // Only the presented rectangle is converted: a block drawn but not yet
  // presented elsewhere stays off the screen.
  ImageView image = GetWindowImage(window_);
  // Changes byte 0, blue, of pixel (5, 5) without presenting it; the screen must still show the
  // quadrant colour there.
  image.PixelAt(5, 5)[0] = 0x77;
  Paint(window_, kBlockRect, [](int, int) { return kBlock; });
  auto withBlock = [&](int x, int y) {
    bool inBlock = x >= kBlockRect.left && x < kBlockRect.right && y >= kBlockRect.top && y < kBlockRect.bottom;
    return inBlock ? kBlock : quadrants(x, y);
  };
  EXPECT_TRUE(PumpUntil([&] { return Mismatches(window_, withBlock) == 0; }))
      << Mismatches(window_, withBlock) << " pixels differ";
}

TEST_F(GtkBackend, NewClientSizeResizesTheDrawingArea) {
  SetClientSize(window_, 400, 300);
  EXPECT_TRUE(PumpUntil([&] { return AreaHasSize(window_, 400, 300); }));
  SetClientSize(window_, kWidth, kHeight);
  EXPECT_TRUE(PumpUntil([&] { return AreaHasSize(window_, kWidth, kHeight); }));
}

TEST_F(GtkBackend, FullScreenScalesWithBarsAndMapsThePointerBack) {
  GdkRectangle screen = gtk::PrimaryMonitorGeometry();
  ASSERT_TRUE(SetFullscreen(window_, true));
  ASSERT_TRUE(PumpUntil([&] { return AreaHasSize(window_, screen.width, screen.height); }));
  // 320x200 on 1280x1024: four times, 112 rows of black above and below.
  double scale = std::min(screen.width / double(kWidth), screen.height / double(kHeight));
  // Each bar's height: with 1280 by 1024 the scale is 4 and the bars are (1024 - 800) / 2 = 112
  // rows.
  int top = static_cast<int>((screen.height - kHeight * scale) / 2);
  auto screenShows = [&](int sx, int sy, Colour expected) {
    GdkPixbuf* pixbuf = ReadBack(window_, sx, sy, 1, 1);
    bool same = pixbuf && PixelOf(pixbuf, 0, 0) == expected;
    if (pixbuf) g_object_unref(pixbuf);
    return same;
  };
  // A point in the top-left quadrant, one in the bottom-right, and one in the middle of the top
  // bar, which must be black.
  EXPECT_TRUE(PumpUntil([&] {
    return screenShows(screen.width / 4, top + 20, kQuadrants[0]) &&
           screenShows(screen.width * 3 / 4, screen.height - top - 20, kQuadrants[3]) &&
           screenShows(screen.width / 2, top / 2, Colour{0, 0, 0});
  }));

  // Cursor positions are given and read in client pixels even while the picture is scaled.
  SetCursorPos(window_, 100, 50);
  int x = -1, y = -1;
  GetCursorPos(window_, &x, &y);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 50);

  // A click on the picture arrives in client pixels; one in a bar at the edge.
  SendButton(window_, GDK_BUTTON_PRESS, 1, 160 * scale + 1, top + 50 * scale + 1);
  // With the 1280 by 1024 example, x 10 maps to 2, and y 2 lies in the top bar, which gives row 0.
  SendButton(window_, GDK_BUTTON_RELEASE, 1, 10, 2);
  std::vector<Message> queued = TakeQueued({WM_LBUTTONDOWN, WM_LBUTTONUP});
  ASSERT_EQ(queued.size(), 2u);
  EXPECT_EQ(queued[0].id, WM_LBUTTONDOWN);
  EXPECT_EQ(queued[0].lParam, MakeLParam(160, 50));
  EXPECT_EQ(queued[1].id, WM_LBUTTONUP);
  EXPECT_EQ(queued[1].lParam, MakeLParam(2, 0));

  ASSERT_TRUE(SetFullscreen(window_, false));
  EXPECT_TRUE(PumpUntil([&] { return AreaHasSize(window_, kWidth, kHeight); }));
}

TEST_F(GtkBackend, KeysBecomeKeyMessagesWithTheirCharacters) {
  // The key event to send, the key message and virtual key it must give, and the character that
  // translation must post.
  struct Case {
    guint keyval;
    GdkModifierType state;
    uint32_t keyMessage;
    unsigned virtualKey;
    int character;  // the WM_CHAR that translation posts, -1 for none
  } cases[] = {
      {GDK_KEY_a, GdkModifierType{}, WM_KEYDOWN, 'A', 'a'},
      {GDK_KEY_exclam, GDK_SHIFT_MASK, WM_KEYDOWN, '1', '!'},  // Shift+1 is still the '1' key
      {GDK_KEY_Return, GdkModifierType{}, WM_KEYDOWN, VK_RETURN, '\r'},
      {GDK_KEY_c, GDK_CONTROL_MASK, WM_KEYDOWN, 'C', 3},
      {GDK_KEY_F10, GdkModifierType{}, WM_SYSKEYDOWN, VK_F10, -1},
      {GDK_KEY_Left, GdkModifierType{}, WM_KEYDOWN, VK_LEFT, -1},
  };
  // Key state is reported only to the window in front.
  ASSERT_TRUE(PumpUntil([&] { return IsForegroundWindow(window_); }));
  for (const auto& c : cases) {
    SCOPED_TRACE(gdk_keyval_name(c.keyval));
    SendKey(window_, c.keyval, c.state, true);
    // The high bit, 0x8000, marks the key as held while it is down.
    EXPECT_EQ(GetAsyncKeyState(window_, c.virtualKey), static_cast<int16_t>(0x8000));
    SendKey(window_, c.keyval, c.state, false);
    EXPECT_EQ(GetAsyncKeyState(window_, c.virtualKey), 0);
    std::vector<Message> queued =
        TakeQueued({WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP, WM_CHAR, WM_SYSCHAR});
    std::vector<uint32_t> ids;
    for (const auto& m : queued) ids.push_back(m.id);
    // A system key down pairs with WM_SYSKEYUP, any other with WM_KEYUP.
    uint32_t keyUp = c.keyMessage == WM_SYSKEYDOWN ? WM_SYSKEYUP : WM_KEYUP;
    if (c.character < 0) {
      ASSERT_EQ(ids, (std::vector<uint32_t>{c.keyMessage, keyUp}));
    } else {
      ASSERT_EQ(ids, (std::vector<uint32_t>{c.keyMessage, WM_CHAR, keyUp}));
      // The character comes between the key down and the key up; Ctrl+C gives the control code 3.
      EXPECT_EQ(queued[1].wParam, static_cast<WParam>(c.character));
    }
    // Both key messages carry the virtual key, not the character.
    EXPECT_EQ(queued.front().wParam, c.virtualKey);
    EXPECT_EQ(queued.back().wParam, c.virtualKey);
  }
}

// Smooth deltas build up until they reach a whole notch: 0.5 gives nothing, adding 0.75 makes
// 1.25, one notch towards the user with 0.25 kept, and the discrete UP then gives one notch away
// from the user.
TEST_F(GtkBackend, SmoothScrollingAddsUpToWholeNotches) {
  SendScroll(window_, GDK_SCROLL_SMOOTH, 0.5);
  EXPECT_TRUE(TakeQueued({WM_MOUSEWHEEL}).empty());
  SendScroll(window_, GDK_SCROLL_SMOOTH, 0.75);  // 1.25 notches towards the user
  SendScroll(window_, GDK_SCROLL_UP, 0);
  std::vector<Message> wheel = TakeQueued({WM_MOUSEWHEEL});
  ASSERT_EQ(wheel.size(), 2u);
  // The delta sits in the high word; the cast back to int16_t recovers its sign, -120 for one
  // notch down.
  EXPECT_EQ(static_cast<int16_t>(HiWord(wheel[0].wParam)), -120);
  EXPECT_EQ(static_cast<int16_t>(HiWord(wheel[1].wParam)), 120);
  EXPECT_EQ(wheel[1].lParam, MakeLParam(30, 40));
}

TEST_F(GtkBackend, CursorPictureBecomesTheClientAreaCursor) {
  // Top-down BGRA: opaque red, transparent, opaque blue, half-transparent green.
  const uint32_t pixels[4] = {0xFFFF0000, 0x00000000, 0xFF0000FF, 0x8000FF00};
  // A 2 by 2 picture; on a little-endian host each value's bytes lie in memory as blue, green,
  // red, alpha.
  CursorHandle cursor = CreateCursorFromPixels(pixels, 2, 2, 1, 0);
  SetCursor(window_, cursor);
  GdkCursor* shown = gdk_window_get_cursor(gtk_widget_get_window(Native(window_)->area));
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(gdk_cursor_get_cursor_type(shown), GDK_CURSOR_IS_PIXMAP);
  GdkPixbuf* picture = gtk::PixbufOfCursor(cursor);
  ASSERT_NE(picture, nullptr);
  auto rgba = [&](int x, int y) {
    // The cursor picture is four bytes per pixel in red, green, blue, alpha order.
    const guchar* p = gdk_pixbuf_get_pixels(picture) + y * gdk_pixbuf_get_rowstride(picture) + x * 4;
    return std::vector<int>{p[0], p[1], p[2], p[3]};
  };
  EXPECT_EQ(rgba(0, 0), (std::vector<int>{255, 0, 0, 255}));
  EXPECT_EQ(rgba(1, 0)[3], 0);
  EXPECT_EQ(rgba(0, 1), (std::vector<int>{0, 0, 255, 255}));
  // The half-transparent green keeps full green with alpha 0x80, so the colour is not
  // premultiplied by alpha.
  EXPECT_EQ(rgba(1, 1), (std::vector<int>{0, 255, 0, 0x80}));
  g_object_unref(picture);

  DestroyCursor(cursor);  // the window goes back to the arrow
  EXPECT_EQ(gdk_window_get_cursor(gtk_widget_get_window(Native(window_)->area)), nullptr);
}

TEST_F(GtkBackend, CloseBoxBecomesWmClose) {
  // Asks the window to close as the title bar's close button would.
  gtk_window_close(GTK_WINDOW(Native(window_)->toplevel));
  EXPECT_TRUE(PumpUntil([] {
    for (const auto& m : Received())
      if (m.id == WM_CLOSE) return true;
    return false;
  }));
  // The default procedure destroyed the window on WM_CLOSE.
  EXPECT_FALSE(IsWindow(window_));
  // Cleared so TearDown does not destroy the window a second time.
  window_ = nullptr;
}

TEST_F(GtkBackend, IconifyAndFocusEventsReachTheCore) {
  GtkWidget* toplevel = Native(window_)->toplevel;
  // Sends a window-state event in which only the iconified bit changes, set to state.
  auto sendState = [&](GdkWindowState state) {
    GdkEvent* event = gdk_event_new(GDK_WINDOW_STATE);
    event->window_state.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(toplevel)));
    event->window_state.changed_mask = GDK_WINDOW_STATE_ICONIFIED;
    event->window_state.new_window_state = state;
    gtk_widget_event(toplevel, event);
    gdk_event_free(event);
  };
  sendState(GDK_WINDOW_STATE_ICONIFIED);
  EXPECT_TRUE(IsIconic(window_));
  sendState(GdkWindowState{});
  EXPECT_FALSE(IsIconic(window_));
  // The restore posts one WM_SIZE with SIZE_RESTORED and the unchanged client size.
  std::vector<Message> sized = TakeQueued({WM_SIZE});
  ASSERT_EQ(sized.size(), 1u);
  EXPECT_EQ(sized[0].wParam, SIZE_RESTORED);
  EXPECT_EQ(sized[0].lParam, MakeLParam(kWidth, kHeight));

  // Keys let go while another window has the focus must not stay held.
  SendKey(window_, GDK_KEY_Control_L, GdkModifierType{}, true);
  EXPECT_TRUE(core::KeyHeld(VK_CONTROL));
  // A focus-out event on the toplevel, after which no key may stay held.
  GdkEvent* focus = gdk_event_new(GDK_FOCUS_CHANGE);
  focus->focus_change.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(toplevel)));
  focus->focus_change.in = FALSE;
  gtk_widget_event(toplevel, focus);
  gdk_event_free(focus);
  EXPECT_FALSE(core::KeyHeld(VK_CONTROL));
}

// What the box looked like when the timeout answered it.
struct SeenBox {
  std::string title;
  std::vector<std::string> labels;
  bool transientForOwner = false;
  bool ownerEnabled = true;
};

// pressEnter wins over close; close shuts the box as its close button would; otherwise response is
// sent as the box's answer.
struct BoxAnswerer {
  WindowHandle owner;
  bool close;
  int response;
  SeenBox seen;
  bool pressEnter = false;  // activate the default button instead
};

// A GTK timeout that runs inside MessageBox's own loop: it keeps polling until a mapped message
// dialog exists, then records it and answers it once. When several are mapped, the last in the
// toplevel list is taken.
gboolean AnswerOpenBox(gpointer data) {
  auto* answerer = static_cast<BoxAnswerer*>(data);
  GList* toplevels = gtk_window_list_toplevels();
  GtkWidget* dialog = nullptr;
  for (GList* l = toplevels; l; l = l->next)
    if (GTK_IS_MESSAGE_DIALOG(l->data) && gtk_widget_get_mapped(GTK_WIDGET(l->data))) dialog = GTK_WIDGET(l->data);
  g_list_free(toplevels);
  if (!dialog) return G_SOURCE_CONTINUE;
  answerer->seen.title = gtk_window_get_title(GTK_WINDOW(dialog));
  // Labels are gathered in the fixed order OK, Yes, No, Cancel, whatever their order on screen, so
  // the expected lists follow that order.
  for (int response : {GTK_RESPONSE_OK, GTK_RESPONSE_YES, GTK_RESPONSE_NO, GTK_RESPONSE_CANCEL})
    if (GtkWidget* button = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), response))
      answerer->seen.labels.push_back(gtk_button_get_label(GTK_BUTTON(button)));
  answerer->seen.transientForOwner =
      gtk_window_get_transient_for(GTK_WINDOW(dialog)) == GTK_WINDOW(Native(answerer->owner)->toplevel);
  // Sampled while the box is open, when the owner must be disabled.
  answerer->seen.ownerEnabled = IsWindowEnabled(answerer->owner);
  if (answerer->pressEnter) {
    gtk_window_activate_default(GTK_WINDOW(dialog));
  } else if (answerer->close) {
    gtk_window_close(GTK_WINDOW(dialog));
  } else {
    gtk_dialog_response(GTK_DIALOG(dialog), answerer->response);
  }
  return G_SOURCE_REMOVE;
}

TEST_F(GtkBackend, MessageBoxesShowTheirButtonsAndGiveTheAnswer) {
  // response is used only when close is false; answer is what MessageBox must return.
  struct Case {
    unsigned type;
    bool close;
    int response;
    int answer;
    std::vector<std::string> labels;
  } cases[] = {
      {MB_YESNO | MB_ICONQUESTION, false, GTK_RESPONSE_YES, IDYES, {"はい", "いいえ"}},
      {MB_YESNO | MB_ICONQUESTION, true, 0, IDNO, {"はい", "いいえ"}},
      {MB_OKCANCEL, false, GTK_RESPONSE_OK, IDOK, {"OK", "キャンセル"}},
      {MB_OKCANCEL, true, 0, IDCANCEL, {"OK", "キャンセル"}},
      {MB_OK | MB_ICONSTOP, true, 0, IDOK, {"OK"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " close " << c.close);
    // The timeout stops itself after answering and MessageBox returns only after that, so the
    // pointer to this stack object is not used past its iteration.
    BoxAnswerer answerer{window_, c.close, c.response, {}};
    g_timeout_add(30, AnswerOpenBox, &answerer);
    // "終了しますか？" / "終了確認" in Shift-JIS.
    int answer = MessageBox(window_, "\x8f\x49\x97\xb9\x82\xb5\x82\xdc\x82\xb7\x82\xa9\x81\x48",
                            "\x8f\x49\x97\xb9\x8a\x6d\x94\x46", c.type);
    EXPECT_EQ(answer, c.answer);
    // GTK holds the title in UTF-8, so the Shift-JIS caption must have been converted.
    EXPECT_EQ(answerer.seen.title, "終了確認");
    EXPECT_EQ(answerer.seen.labels, c.labels);
    EXPECT_TRUE(answerer.seen.transientForOwner);
    EXPECT_FALSE(answerer.seen.ownerEnabled);
    // After the box, the owner is enabled again.
    EXPECT_TRUE(IsWindowEnabled(window_));
  }
}

// Enter takes the default button: the first, or the second where the box
// makes it the default (the question before a program runs).
TEST_F(GtkBackend, EnterTakesTheDefaultButton) {
  // Each box type with the answer Enter must give through its default button.
  const std::pair<unsigned, int> cases[] = {
      {MB_YESNO, IDYES}, {MB_YESNO | MB_DEFBUTTON2, IDNO}, {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL}};
  for (const auto& [type, expected] : cases) {
    SCOPED_TRACE(testing::Message() << "type " << type);
    // pressEnter set: the box is answered by activating its default.
    BoxAnswerer answerer{window_, false, 0, {}, true};
    g_timeout_add(30, AnswerOpenBox, &answerer);
    EXPECT_EQ(MessageBox(window_, "?", "?", type), expected);
  }
}

TEST(GtkEventLoop, WaitsBlockUntilTheirTimeOrAWakeFromAnotherThread) {
  if (!std::getenv("DISPLAY") || !gtk::TryStartGtk(nullptr, nullptr)) GTEST_SKIP() << "no X display";
  uint32_t start = TimeGetTime();
  Sleep(20);
  // Sleep waits at least the time asked for on the engine's clock.
  EXPECT_GE(TimeGetTime() - start, 20u);

  // Let the start-up traffic of the display settle: any native event ends a wait.
  for (int i = 0; i < 20; ++i) {
    backend::DrainNativeEvents();
    Sleep(10);
  }
  auto began = std::chrono::steady_clock::now();
  // The argument is in microseconds: a 40 ms wait must last at least 35 ms and end well within a
  // second.
  backend::WaitForNativeEvents(40000);
  auto waited = std::chrono::steady_clock::now() - began;
  EXPECT_GE(waited, std::chrono::milliseconds(35));
  EXPECT_LT(waited, std::chrono::milliseconds(1000));

  // A post from a media thread ends a long wait at once.
  std::thread poster([] {
    // Posts after 50 ms from another thread while the main thread waits.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    PostMessage(nullptr, WM_USER + 10, 0, 0);
  });
  began = std::chrono::steady_clock::now();
  // A five-second wait that the post must cut short.
  backend::WaitForNativeEvents(5000000);
  waited = std::chrono::steady_clock::now() - began;
  // Joined before reading the queue, so the post has surely been made.
  poster.join();
  EXPECT_LT(waited, std::chrono::milliseconds(1000));
  EXPECT_EQ(TakeQueued({WM_USER + 10}).size(), 1u);
}

// The rule handed to SetTimerRest reads this global, so the test can change it between checks.
bool timerResting = true;
bool TimerResting() { return timerResting; }

// On the real clock a resting timer wakes no wait, its rule outlives
// KillTimer and SetTimer, and the first wait after it has work again sees
// the late tick due at once.
TEST_F(GtkBackend, ARestingTimerWakesNoWaitUntilItsRuleSaysWork) {
  timerResting = true;
  SetTimer(window_, 7, 30);
  SetTimerRest(window_, 7, TimerResting);
  // 5000000 is the cap passed in; getting it back means no timer counts as due.
  EXPECT_EQ(core::MicrosUntilNextTimer(5000000), 5000000u);
  KillTimer(window_, 7);
  SetTimer(window_, 7, 30);
  // The rule still holds after KillTimer and a new SetTimer on the same id.
  EXPECT_EQ(core::MicrosUntilNextTimer(5000000), 5000000u);
  // 60 ms is two 30 ms periods, so a tick is overdue.
  Sleep(60);
  timerResting = false;
  // 0 means a tick is due at once.
  EXPECT_EQ(core::MicrosUntilNextTimer(5000000), 0u);
  // With the rule removed the overdue tick stays due, even with the rule's variable back at
  // resting.
  SetTimerRest(window_, 7, nullptr);
  timerResting = true;
  EXPECT_EQ(core::MicrosUntilNextTimer(5000000), 0u);
  KillTimer(window_, 7);
}

// Widgets of a GTK container tree, depth first.
void CollectWidgets(GtkWidget* widget, std::vector<GtkWidget*>* out) {
  out->push_back(widget);
  if (GTK_IS_CONTAINER(widget)) {
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    for (GList* c = children; c; c = c->next) CollectWidgets(GTK_WIDGET(c->data), out);
    g_list_free(children);
  }
  if (GTK_IS_MENU_ITEM(widget))
    if (GtkWidget* sub = gtk_menu_item_get_submenu(GTK_MENU_ITEM(widget))) CollectWidgets(sub, out);
}

// Returns the first match in depth-first order, comparing the label as GTK holds it, with mnemonic
// underscores.
GtkWidget* MenuItemLabelled(GtkWidget* root, const char* label) {
  std::vector<GtkWidget*> all;
  CollectWidgets(root, &all);
  for (GtkWidget* w : all)
    if (GTK_IS_MENU_ITEM(w) && gtk_menu_item_get_label(GTK_MENU_ITEM(w)) == std::string(label)) return w;
  return nullptr;
}

// A bar with one popup holding a checked item 40004 and a greyed item 40005.
MenuHandle OptionsBar() {
  MenuHandle bar = CreateMenu();
  MenuHandle options = CreatePopupMenu();
  AppendMenu(options, MF_STRING | MF_CHECKED, 40004, "&Window");
  AppendMenu(options, MF_STRING | MF_GRAYED, 40005, "Skip_mode");
  AppendMenu(bar, MF_POPUP, reinterpret_cast<uintptr_t>(options), "&Options");
  return bar;
}

TEST_F(GtkBackend, MenuBarShowsTheModelAndPicksPostCommands) {
  MenuHandle bar = OptionsBar();
  SetMenu(window_, bar);
  GtkWidget* slot = Native(window_)->menuSlot;
  // The & of the model becomes GTK's mnemonic underscore.
  GtkWidget* windowItem = MenuItemLabelled(slot, "_Window");
  // A literal underscore is doubled so GTK shows it instead of making a mnemonic.
  GtkWidget* skipItem = MenuItemLabelled(slot, "Skip__mode");
  ASSERT_NE(MenuItemLabelled(slot, "_Options"), nullptr);
  ASSERT_NE(windowItem, nullptr);
  ASSERT_NE(skipItem, nullptr);
  EXPECT_FALSE(gtk_widget_get_sensitive(skipItem));
  EXPECT_TRUE(gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(windowItem)));
  EXPECT_TRUE(PumpUntil([&] { return AreaHasSize(window_, kWidth, kHeight); })) << "the bar sits above the picture";

  // Picking an item posts WM_COMMAND with its id in the low word and a zero high word and lParam.
  gtk_menu_item_activate(GTK_MENU_ITEM(windowItem));
  std::vector<Message> commands = TakeQueued({WM_COMMAND});
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].wParam, MakeWParam(40004, 0));
  EXPECT_EQ(commands[0].lParam, 0);
  EXPECT_TRUE(gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(windowItem))) << "the mark is the model's";

  CheckMenuItem(bar, 40004, MF_BYCOMMAND | MF_UNCHECKED);
  // Looked up again because the model change may rebuild the GTK items.
  windowItem = MenuItemLabelled(slot, "_Window");
  ASSERT_NE(windowItem, nullptr);
  EXPECT_FALSE(gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(windowItem)));

  // In full screen the bar lies over the picture, which keeps the whole screen.
  GdkRectangle screen = gtk::PrimaryMonitorGeometry();
  ASSERT_TRUE(SetFullscreen(window_, true));
  // In full screen the bar is moved into the overlay; leaving full screen puts it back in its
  // slot.
  EXPECT_EQ(gtk_widget_get_parent(Native(window_)->menuBar), Native(window_)->overlay);
  EXPECT_TRUE(PumpUntil([&] { return AreaHasSize(window_, screen.width, screen.height); }));
  ASSERT_TRUE(SetFullscreen(window_, false));
  EXPECT_EQ(gtk_widget_get_parent(Native(window_)->menuBar), slot);
  SetMenu(window_, nullptr);
  DestroyMenu(bar);
}

// As a click beside the menu: the bar lets go and its popups close.
gboolean CloseMenus(gpointer data) {
  auto* bar = static_cast<GtkWidget*>(data);
  std::vector<GtkWidget*> all;
  CollectWidgets(bar, &all);
  for (GtkWidget* w : all)
    if (GTK_IS_MENU(w)) gtk_menu_popdown(GTK_MENU(w));
  gtk_menu_shell_cancel(GTK_MENU_SHELL(bar));
  return G_SOURCE_REMOVE;
}

TEST_F(GtkBackend, AnOpenMenuPausesAllButTimersAndPaints) {
  MenuHandle bar = OptionsBar();
  SetMenu(window_, bar);
  ASSERT_TRUE(PumpUntil([&] { return gtk_widget_get_mapped(Native(window_)->menuBar); }));
  Received().clear();
  // Posted before the menu opens; it must not arrive while the menu is open.
  PostMessage(window_, WM_USER + 3, 0, 0);
  SetTimer(window_, 5, 10);
  // Closes the menus 300 ms later from GTK's loop.
  g_timeout_add(300, CloseMenus, Native(window_)->menuBar);
  auto opened = std::chrono::steady_clock::now();
  OpenMenuBar(window_);  // as F10 does
  // Lets GTK process the opening so that the menu counts as open.
  backend::DrainNativeEvents();
  ASSERT_TRUE(IsMenuOpen());
  Message m;
  // The peek runs the pause until the menu closes; then the post comes.
  bool got = false;
  // Up to about 1000 tries, 2 ms apart, for the post to come through.
  for (int i = 0; i < 1000 && !got; ++i) {
    if (PeekMessage(&m, nullptr, WM_USER + 3, WM_USER + 3, PM_REMOVE)) got = true;
    else Sleep(2);
  }
  EXPECT_TRUE(got);
  EXPECT_FALSE(IsMenuOpen());
  // At least 250 ms, so the post waited for the close at 300 ms, less some slack.
  EXPECT_GE(std::chrono::steady_clock::now() - opened, std::chrono::milliseconds(250));
  int timers = 0;
  for (const auto& r : Received()) timers += r.id == WM_TIMER;
  // A 10 ms timer over about 300 ms must have ticked at least 5 times.
  EXPECT_GE(timers, 5) << "timers went on under the open menu";
  KillTimer(window_, 5);
  SetMenu(window_, nullptr);
  DestroyMenu(bar);
}

// What VolumeProc records, reset before the dialog test runs.
struct DialogSeen {
  std::vector<Message> notifications;
  int volume = -1;
  int choice = -1;
  bool sound = false;
  std::string name;
};
DialogSeen dialogSeen;

// Ids 10 to 13 are the template's slider, combo box, check box and edit field; starts at slider
// 20, entry "a" and the box checked; OK reads all four back and ends the dialog.
LResult VolumeProc(WindowHandle dialog, uint32_t id, WParam w, LParam l) {
  if (id == WM_INITDIALOG) {
    SendDlgItemMessage(dialog, 10, TBM_SETRANGE, 1, MakeLParam(0, 100));
    SendDlgItemMessage(dialog, 10, TBM_SETPOS, 1, 20);
    SendDlgItemMessage(dialog, 11, CB_ADDSTRING, 0, reinterpret_cast<LParam>("a"));
    SendDlgItemMessage(dialog, 11, CB_ADDSTRING, 0, reinterpret_cast<LParam>("b"));
    SendDlgItemMessage(dialog, 11, CB_SETCURSEL, 0, 0);
    SendDlgItemMessage(dialog, 12, BM_SETCHECK, BST_CHECKED, 0);
    return 1;
  }
  if (id == WM_COMMAND || id == WM_VSCROLL) {
    dialogSeen.notifications.push_back(Message{dialog, id, w, l, 0});
    if (id == WM_COMMAND && LoWord(w) == IDOK) {
      dialogSeen.volume = static_cast<int>(SendDlgItemMessage(dialog, 10, TBM_GETPOS, 0, 0));
      dialogSeen.choice = static_cast<int>(SendDlgItemMessage(dialog, 11, CB_GETCURSEL, 0, 0));
      dialogSeen.sound = SendDlgItemMessage(dialog, 12, BM_GETCHECK, 0, 0) == BST_CHECKED;
      dialogSeen.name = GetDlgItemText(dialog, 13);
      EndDialog(dialog, IDOK);
    }
    return 1;
  }
  return 0;
}

// Plays the user on the open dialog: moves the slider, picks the second
// entry, clears the check box, types a name and presses OK.
gboolean UseTheDialog(gpointer) {
  std::vector<WindowHandle> open = OpenDialogs();
  if (open.empty()) return G_SOURCE_CONTINUE;
  GList* toplevels = gtk_window_list_toplevels();
  GtkWidget* dialog = nullptr;
  for (GList* l = toplevels; l; l = l->next) {
    const char* title = gtk_window_get_title(GTK_WINDOW(l->data));
    if (title && title == std::string("音量") && gtk_widget_get_mapped(GTK_WIDGET(l->data))) dialog = GTK_WIDGET(l->data);
  }
  g_list_free(toplevels);
  if (!dialog) return G_SOURCE_CONTINUE;
  std::vector<GtkWidget*> all;
  CollectWidgets(dialog, &all);
  GtkWidget* ok = nullptr;
  for (GtkWidget* w : all) {
    if (GTK_IS_SCALE(w)) gtk_range_set_value(GTK_RANGE(w), 65);
    if (GTK_IS_COMBO_BOX(w)) gtk_combo_box_set_active(GTK_COMBO_BOX(w), 1);
    // A click toggles the box from the checked state WM_INITDIALOG set to unchecked.
    if (GTK_IS_CHECK_BUTTON(w)) gtk_button_clicked(GTK_BUTTON(w));
    // The text entry inside a combo box is skipped so that only the edit field gets the name.
    if (GTK_IS_ENTRY(w) && !GTK_IS_COMBO_BOX(gtk_widget_get_parent(w))) gtk_entry_set_text(GTK_ENTRY(w), "名");
    // Check buttons are buttons too, and are left out so the check box is never taken for OK.
    if (GTK_IS_BUTTON(w) && !GTK_IS_CHECK_BUTTON(w) && gtk_button_get_label(GTK_BUTTON(w)) &&
        gtk_button_get_label(GTK_BUTTON(w)) == std::string("OK"))
      ok = w;
  }
  if (ok) gtk_button_clicked(GTK_BUTTON(ok));
  return G_SOURCE_REMOVE;
}

TEST_F(GtkBackend, DialogControlsNotifyTheProcedureAndOkEndsIt) {
  DialogTemplate t;
  t.captionSjis = "\x89\xb9\x97\xca";  // 音量
  t.width = 160;
  t.height = 100;
  t.controls = {
      {ControlKind::Trackbar, 10, "", {5, 5, 25, 90}, TBS_VERT},
      {ControlKind::ComboBox, 11, "", {30, 5, 150, 17}, 0},
      {ControlKind::CheckBox, 12, "Sound", {30, 22, 150, 32}, 0},
      {ControlKind::Edit, 13, "", {30, 37, 150, 49}, 0},
      {ControlKind::DefaultButton, IDOK, "OK", {100, 75, 150, 90}, 0},
  };
  dialogSeen = DialogSeen{};
  g_timeout_add(50, UseTheDialog, nullptr);
  // DialogBox runs its own loop, inside which the timeout plays the user.
  EXPECT_EQ(DialogBox(window_, t, VolumeProc), IDOK);
  EXPECT_TRUE(IsWindowEnabled(window_));
  EXPECT_EQ(dialogSeen.volume, 65);
  EXPECT_EQ(dialogSeen.choice, 1);
  EXPECT_FALSE(dialogSeen.sound);
  EXPECT_EQ(dialogSeen.name, "\x96\xbc");
  std::vector<uint32_t> ids;
  for (const Message& m : dialogSeen.notifications) {
    ids.push_back(m.id);
    EXPECT_NE(m.lParam, 0);
  }
  EXPECT_EQ(ids, (std::vector<uint32_t>{WM_VSCROLL, WM_COMMAND, WM_COMMAND, WM_COMMAND, WM_COMMAND}))
      << "slider, combo, check, edit, OK; nothing from the procedure's own settings";
  ASSERT_FALSE(dialogSeen.notifications.empty());
  // The slider's notification carries TB_THUMBTRACK and the new position 65.
  EXPECT_EQ(dialogSeen.notifications[0].wParam, MakeWParam(TB_THUMBTRACK, 65));
}

std::vector<Message> fieldMessages;
// The field's previous procedure, to which the recorders forward.
WindowProc fieldOriginal = nullptr;

LResult FieldRecorder(WindowHandle field, uint32_t id, WParam w, LParam l) {
  fieldMessages.push_back(Message{field, id, w, l, 0});
  return fieldOriginal(field, id, w, l);
}

TEST_F(GtkBackend, AFocusedTextFieldTakesTheTypedText) {
  WindowHandle field = CreateTextField(window_, 1, Rect{20, 20, 220, 44}, "", "\x82\x6c\x82\x72", 10, 20);
  // Puts the recorder in front of the field's procedure and keeps the old one for forwarding.
  fieldOriginal = SetWindowProcedure(field, FieldRecorder);
  fieldMessages.clear();
  ASSERT_TRUE(PumpUntil([&] { return IsForegroundWindow(window_); }));
  SetFocus(field);
  ASSERT_TRUE(PumpUntil([&] { return FocusedTextField(window_) == field; }));
  // The key goes on to the entry, which may or may not claim the event.
  SendKey(window_, GDK_KEY_a, GdkModifierType{}, true, false);
  SendKey(window_, GDK_KEY_a, GdkModifierType{}, false, false);
  // What an input method commits lands in the entry as the commit handler puts it.
  g_signal_emit_by_name(gtk_window_get_focus(GTK_WINDOW(Native(window_)->toplevel)), "insert-at-cursor", "あ");
  SendKey(window_, GDK_KEY_Return, GdkModifierType{}, true);
  SendKey(window_, GDK_KEY_Return, GdkModifierType{}, false);
  Received().clear();
  std::vector<Message> commands;
  Message m;
  // Pumps until Enter has reached the field's procedure.
  PumpUntil([&] {
    return std::any_of(fieldMessages.begin(), fieldMessages.end(),
                       [](const Message& f) { return f.id == WM_KEYDOWN && f.wParam == VK_RETURN; });
  });
  char text[32] = {};
  SendMessage(field, WM_GETTEXT, sizeof text, reinterpret_cast<LParam>(text));
  // The field holds the typed letter followed by the committed text, read back in Shift-JIS.
  EXPECT_STREQ(text, "a\x82\xa0");
  EXPECT_TRUE(std::any_of(fieldMessages.begin(), fieldMessages.end(),
                          [](const Message& f) { return f.id == WM_KEYDOWN && f.wParam == VK_RETURN; }))
      << "Enter reached the field's procedure";
  // No key message may reach the game's window while the field has focus; any command must be the
  // field's EN_CHANGE from control id 1.
  for (const auto& r : Received()) {
    EXPECT_FALSE(r.id == WM_KEYDOWN || r.id == WM_KEYUP || r.id == WM_CHAR) << "the game got key " << r.id;
    if (r.id == WM_COMMAND) {
      EXPECT_EQ(r.wParam, MakeWParam(1, EN_CHANGE));
    }
  }
  // WM_CLOSE destroys the field.
  SendMessage(field, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(field));
}

// A character Shift-JIS cannot hold is refused: the entry keeps what it had
// and the field is asked to show the stop box (held back here, as the box
// would wait for a click).
LResult RefusalRecorder(WindowHandle field, uint32_t id, WParam w, LParam l) {
  // Swallows the refusal message so that no box opens to wait for a click; every other message is
  // forwarded.
  fieldMessages.push_back(Message{field, id, w, l, 0});
  return id == core::kRefuseInputMessage ? 0 : fieldOriginal(field, id, w, l);
}

TEST_F(GtkBackend, ATextFieldRefusesCharactersWithoutAShiftJisForm) {
  WindowHandle field = CreateTextField(window_, 1, Rect{20, 20, 220, 44}, "a", "\x82\x6c\x82\x72", 10, 20);
  fieldOriginal = SetWindowProcedure(field, RefusalRecorder);
  fieldMessages.clear();
  ASSERT_TRUE(PumpUntil([&] { return IsForegroundWindow(window_); }));
  SetFocus(field);
  ASSERT_TRUE(PumpUntil([&] { return FocusedTextField(window_) == field; }));
  GtkWidget* entry = gtk_window_get_focus(GTK_WINDOW(Native(window_)->toplevel));
  // A character with no Shift-JIS form.
  g_signal_emit_by_name(entry, "insert-at-cursor", "\xF0\x9F\x98\x80");  // U+1F600
  EXPECT_TRUE(PumpUntil([&] {
    return std::any_of(fieldMessages.begin(), fieldMessages.end(),
                       [](const Message& f) { return f.id == core::kRefuseInputMessage; });
  }));
  char text[32] = {};
  SendMessage(field, WM_GETTEXT, sizeof text, reinterpret_cast<LParam>(text));
  // Both the field and the GTK entry keep the "a" they held before.
  EXPECT_STREQ(text, "a");
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(entry)), "a");
  SendMessage(field, WM_CLOSE, 0, 0);
}

}  // namespace
