// The GTK backend's clock and event pumping: the engine owns the loop, so
// GTK runs only here, in bounded drains and in waits that a timeout or Wake
// ends. Also the display facts (depth, primary monitor) and local time.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <thread>

#include "platform/backend.h"
#include "platform/gtk/gtk_native_window.h"

namespace platform {
namespace gtk {
namespace {

// Enough passes to take in a burst of input and a redraw; bounded so that a
// source that is always ready cannot hold the engine.
constexpr int kMaxDrainPasses = 64;
constexpr const char* kNoDisplayMessage = "ombrel: cannot open the display\n";

// Global objects read the clock before main, so the start is taken on first use.
std::chrono::steady_clock::time_point ProgramStart() {
  static const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  return start;
}

bool& Started() {
  static bool started = false;
  return started;
}

bool& Draining() {
  static bool draining = false;
  return draining;
}

gboolean EndWait(gpointer) { return G_SOURCE_REMOVE; }

}  // namespace

bool TryStartGtk(int* argc, char*** argv) {
  if (Started()) return true;
  if (!gtk_init_check(argc, argv)) return false;
  // The window procedure decides what F10 does, not GTK's menu-bar binding.
  g_object_set(gtk_settings_get_default(), "gtk-menu-bar-accel", "", nullptr);
  Started() = true;
  return true;
}

void EnsureGtk() {
  if (TryStartGtk(nullptr, nullptr)) return;
  std::fputs(kNoDisplayMessage, stderr);
  std::exit(1);
}

GdkRectangle PrimaryMonitorGeometry() {
  EnsureGtk();
  GdkRectangle geometry{0, 0, 640, 480};
  GdkDisplay* display = gdk_display_get_default();
  GdkMonitor* monitor = display ? gdk_display_get_primary_monitor(display) : nullptr;
  if (!monitor && display && gdk_display_get_n_monitors(display) > 0) monitor = gdk_display_get_monitor(display, 0);
  if (monitor) gdk_monitor_get_geometry(monitor, &geometry);
  return geometry;
}

}  // namespace gtk

namespace backend {

uint64_t NowMicros() {
  auto elapsed = std::chrono::steady_clock::now() - gtk::ProgramStart();
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count());
}

void SleepMicros(uint64_t micros) { std::this_thread::sleep_for(std::chrono::microseconds(micros)); }

void NotePoll() {}

void DrainNativeEvents() {
  // GTK callbacks only queue input and paint, but a nested drain from one of
  // them would still re-enter GTK's dispatch; take the outer one only.
  if (gtk::Draining() || !gtk::Started()) return;
  gtk::Draining() = true;
  for (int pass = 0; pass < gtk::kMaxDrainPasses && g_main_context_pending(nullptr); ++pass)
    g_main_context_iteration(nullptr, FALSE);
  gtk::Draining() = false;
}

void WaitForNativeEvents(uint64_t timeoutMicros) {
  if (gtk::Draining()) return;
  if (!gtk::Started()) {
    SleepMicros(timeoutMicros);
    return;
  }
  if (timeoutMicros > 0) {
    // A millisecond source is as fine as GLib's poll; round up so a short
    // wait still blocks instead of spinning.
    guint ms = static_cast<guint>(std::min<uint64_t>((timeoutMicros + 999) / 1000, G_MAXUINT));
    GSource* timeout = g_timeout_source_new(ms);
    g_source_set_callback(timeout, gtk::EndWait, nullptr, nullptr);
    g_source_attach(timeout, nullptr);
    gtk::Draining() = true;
    g_main_context_iteration(nullptr, TRUE);
    gtk::Draining() = false;
    g_source_destroy(timeout);
    g_source_unref(timeout);
  }
  DrainNativeEvents();
}

void Wake() { g_main_context_wakeup(nullptr); }

bool IdleMayRest() { return true; }

int NativeScreenBitsPerPixel() {
  gtk::EnsureGtk();
  GdkScreen* screen = gdk_screen_get_default();
  GdkVisual* visual = screen ? gdk_screen_get_system_visual(screen) : nullptr;
  return visual ? gdk_visual_get_depth(visual) : 24;
}

void NativeScreenSize(int* width, int* height) {
  GdkRectangle geometry = gtk::PrimaryMonitorGeometry();
  *width = geometry.width;
  *height = geometry.height;
}

int NativeLogPixels() {
  gtk::EnsureGtk();
  GdkDisplay* display = gdk_display_get_default();
  GdkMonitor* monitor = display ? gdk_display_get_primary_monitor(display) : nullptr;
  if (!monitor && display) monitor = gdk_display_get_monitor(display, 0);
  return 96 * std::max(1, monitor ? gdk_monitor_get_scale_factor(monitor) : 1);
}

LocalDateTime NativeLocalDateTime() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return LocalDateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, tm.tm_wday};
}

void BeforeExit(int) {
  // Requests already sent to the display (a last hide, a cursor) go out now.
  if (gtk::Started()) gdk_display_flush(gdk_display_get_default());
}

}  // namespace backend
}  // namespace platform
