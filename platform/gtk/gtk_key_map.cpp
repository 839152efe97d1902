// GDK key values to virtual-key codes (one table) and to typed characters
// converted to Shift-JIS, the only text form the engine reads.
#include "platform/gtk/gtk_key_map.h"

#include <optional>
#include <string>

#include "platform/encoding.h"
#include "platform/input.h"

namespace platform::gtk {
namespace {

// One row of the lookup table: a GDK key value and the virtual-key code it maps to.
struct KeyRow {
  guint keyval;
  unsigned virtualKey;
};

// Punctuation keys carry the window system's US-layout codes.
constexpr unsigned VK_NUMPAD0 = 0x60;
// Keypad operators get codes of their own, apart from the main-row punctuation rows below, so the
// keypad minus (0x6D) and the main minus key (0xBD) stay distinct.
constexpr unsigned VK_MULTIPLY = 0x6A;
constexpr unsigned VK_ADD = 0x6B;
constexpr unsigned VK_SUBTRACT = 0x6D;
constexpr unsigned VK_DECIMAL = 0x6E;
constexpr unsigned VK_DIVIDE = 0x6F;

// The table is many-to-one: both Shift keys, all Alt and Meta keys, and each keypad navigation key
// share one code with their main counterparts. Letters, digits and F-keys are absent because
// VirtualKeyForKeyval handles them as ranges before scanning here.
constexpr KeyRow kKeyTable[] = {
    {GDK_KEY_Return, VK_RETURN},     {GDK_KEY_KP_Enter, VK_RETURN},   {GDK_KEY_ISO_Enter, VK_RETURN},
    {GDK_KEY_space, VK_SPACE},       {GDK_KEY_KP_Space, VK_SPACE},    {GDK_KEY_Escape, VK_ESCAPE},
    {GDK_KEY_Tab, VK_TAB},           {GDK_KEY_ISO_Left_Tab, VK_TAB},  {GDK_KEY_KP_Tab, VK_TAB},
    {GDK_KEY_BackSpace, VK_BACK},    {GDK_KEY_Pause, VK_PAUSE},
    {GDK_KEY_Shift_L, VK_SHIFT},     {GDK_KEY_Shift_R, VK_SHIFT},
    {GDK_KEY_Control_L, VK_CONTROL}, {GDK_KEY_Control_R, VK_CONTROL},
    {GDK_KEY_Alt_L, VK_MENU},        {GDK_KEY_Alt_R, VK_MENU},        {GDK_KEY_Meta_L, VK_MENU},
    {GDK_KEY_Meta_R, VK_MENU},
    {GDK_KEY_Page_Up, VK_PRIOR},     {GDK_KEY_KP_Page_Up, VK_PRIOR},
    {GDK_KEY_Page_Down, VK_NEXT},    {GDK_KEY_KP_Page_Down, VK_NEXT},
    {GDK_KEY_End, VK_END},           {GDK_KEY_KP_End, VK_END},
    {GDK_KEY_Home, VK_HOME},         {GDK_KEY_KP_Home, VK_HOME},
    {GDK_KEY_Left, VK_LEFT},         {GDK_KEY_KP_Left, VK_LEFT},
    {GDK_KEY_Up, VK_UP},             {GDK_KEY_KP_Up, VK_UP},
    {GDK_KEY_Right, VK_RIGHT},       {GDK_KEY_KP_Right, VK_RIGHT},
    {GDK_KEY_Down, VK_DOWN},         {GDK_KEY_KP_Down, VK_DOWN},
    {GDK_KEY_Insert, VK_INSERT},     {GDK_KEY_KP_Insert, VK_INSERT},
    {GDK_KEY_Delete, VK_DELETE},     {GDK_KEY_KP_Delete, VK_DELETE},
    {GDK_KEY_KP_Multiply, VK_MULTIPLY}, {GDK_KEY_KP_Add, VK_ADD},     {GDK_KEY_KP_Subtract, VK_SUBTRACT},
    {GDK_KEY_KP_Decimal, VK_DECIMAL}, {GDK_KEY_KP_Divide, VK_DIVIDE},
    {GDK_KEY_semicolon, 0xBA},       {GDK_KEY_equal, 0xBB},           {GDK_KEY_comma, 0xBC},
    {GDK_KEY_minus, 0xBD},           {GDK_KEY_period, 0xBE},          {GDK_KEY_slash, 0xBF},
    {GDK_KEY_grave, 0xC0},           {GDK_KEY_bracketleft, 0xDB},     {GDK_KEY_backslash, 0xDC},
    {GDK_KEY_bracketright, 0xDD},    {GDK_KEY_apostrophe, 0xDE},
};

// These bounds are inclusive; CharacterForKeyval passes a key value in this range through as its
// low byte.
constexpr guint kFirstKanaKeyval = GDK_KEY_kana_fullstop;  // 0x4A1
constexpr guint kLastKanaKeyval = GDK_KEY_semivoicedsound;  // 0x4DF

// Inclusive range test: any key value between these two constants counts as a keypad key.
bool IsKeypadKeyval(guint keyval) { return keyval >= GDK_KEY_KP_Space && keyval <= GDK_KEY_KP_9; }

// The UTF-8 bytes are not NUL-terminated, so the length that g_unichar_to_utf8 returns is passed
// explicitly.
std::string Utf8Of(gunichar c) {
  char buffer[8];
  int n = g_unichar_to_utf8(c, buffer);
  return std::string(buffer, static_cast<size_t>(n));
}

}  // namespace

// Lowercase letters fold to the uppercase code: GDK_KEY_q gives 'Q'. Keypad digits count up from
// VK_NUMPAD0, so KP_3 gives 0x63, and F5 gives VK_F1 + 4. Anything else is a linear table scan,
// with 0 when nothing matches.
unsigned VirtualKeyForKeyval(guint keyval) {
  if (keyval >= GDK_KEY_a && keyval <= GDK_KEY_z) return static_cast<unsigned>(keyval - GDK_KEY_a + 'A');
  if (keyval >= GDK_KEY_A && keyval <= GDK_KEY_Z) return static_cast<unsigned>(keyval);
  if (keyval >= GDK_KEY_0 && keyval <= GDK_KEY_9) return static_cast<unsigned>(keyval);
  if (keyval >= GDK_KEY_KP_0 && keyval <= GDK_KEY_KP_9) return VK_NUMPAD0 + static_cast<unsigned>(keyval - GDK_KEY_KP_0);
  if (keyval >= GDK_KEY_F1 && keyval <= GDK_KEY_F12) return VK_F1 + static_cast<unsigned>(keyval - GDK_KEY_F1);
  for (const KeyRow& row : kKeyTable)
    if (row.keyval == keyval) return row.virtualKey;
  return 0;
}

unsigned VirtualKeyForEvent(const GdkEventKey* event) {
  // The keypad follows Num Lock, which the event's own key value reflects.
  if (IsKeypadKeyval(event->keyval)) return VirtualKeyForKeyval(event->keyval);
  // The key is translated again with no modifiers in the event's layout group. For Shift+1 the
  // event's key value is the exclamation mark, but the base value is '1'. A base value with no
  // code falls through to the event's own key value.
  guint base = 0;
  GdkKeymap* keymap = gdk_keymap_get_for_display(gdk_window_get_display(event->window));
  if (gdk_keymap_translate_keyboard_state(keymap, event->hardware_keycode, static_cast<GdkModifierType>(0),
                                          event->group, &base, nullptr, nullptr, nullptr)) {
    if (unsigned vk = VirtualKeyForKeyval(base)) return vk;
  }
  return VirtualKeyForKeyval(event->keyval);
}

// Enter, Tab, Escape and Backspace are checked first, so Ctrl+Enter still types '\r' rather than
// falling into the Ctrl branch.
uint32_t CharacterForKeyval(guint keyval, bool ctrl) {
  switch (keyval) {
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter: return '\r';
    case GDK_KEY_Tab:
    case GDK_KEY_ISO_Left_Tab:
    case GDK_KEY_KP_Tab: return '\t';
    case GDK_KEY_Escape: return 0x1B;
    case GDK_KEY_BackSpace: return 0x08;
    default: break;
  }
  // Kana keys type half-width katakana, as on the window system; their key
  // values carry the JIS X 0201 code, which is the Shift-JIS byte.
  if (keyval >= kFirstKanaKeyval && keyval <= kLastKanaKeyval && !ctrl) return keyval & 0xFF;
  gunichar c = gdk_keyval_to_unicode(keyval);
  // With Ctrl, only letters type anything: Ctrl+C gives 'c' - 'a' + 1 = 3.
  if (ctrl) {
    // Ctrl with a letter types the control codes; with anything else, nothing.
    if (c >= 'a' && c <= 'z') return c - 'a' + 1;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 1;
    return 0;
  }
  // Other control characters and DEL type nothing, and printable ASCII passes through unchanged.
  if (c == 0 || c < 0x20 || c == 0x7F) return 0;
  if (c < 0x80) return c;
  // A character that Shift-JIS cannot encode, or whose encoding is longer than two bytes, types
  // nothing.
  std::optional<std::string> sjis = Utf8ToCp932Strict(Utf8Of(c));
  if (!sjis || sjis->empty() || sjis->size() > 2) return 0;
  auto byte = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>((*sjis)[i])); };
  // A one-byte encoding is returned as that byte alone.
  return sjis->size() == 1 ? byte(0) : (byte(0) << 8) | byte(1);
}

}  // namespace platform::gtk
