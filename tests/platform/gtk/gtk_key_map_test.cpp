// GDK key values to virtual keys and typed characters: the engine sees the
// window system's codes, and characters in Shift-JIS.
#include "platform/gtk/gtk_key_map.h"

#include <gtest/gtest.h>

#include "platform/input.h"

namespace {

using platform::gtk::CharacterForKeyval;
using platform::gtk::VirtualKeyForKeyval;

// Each GDK key value gives the window system's virtual key: letters their upper-case ASCII code
// whatever case was typed (GDK_KEY_a gives 'A'), digits their own code, and keypad or second
// variants of a key folded onto one code (KP_Enter onto VK_RETURN, ISO_Left_Tab onto VK_TAB,
// Control_R onto VK_CONTROL). A key the table does not know, such as Menu, gives 0.
TEST(GtkKeyMap, KeyvalsGiveTheWindowSystemsVirtualKeys) {
  struct Case {
    guint keyval;
    unsigned virtualKey;
  } cases[] = {
      {GDK_KEY_a, 'A'},           {GDK_KEY_Z, 'Z'},
      {GDK_KEY_0, '0'},           {GDK_KEY_9, '9'},
      {GDK_KEY_F1, platform::VK_F1}, {GDK_KEY_F10, platform::VK_F10}, {GDK_KEY_F12, platform::VK_F12},
      {GDK_KEY_Return, platform::VK_RETURN}, {GDK_KEY_KP_Enter, platform::VK_RETURN},
      {GDK_KEY_space, platform::VK_SPACE},   {GDK_KEY_Escape, platform::VK_ESCAPE},
      {GDK_KEY_Tab, platform::VK_TAB},       {GDK_KEY_ISO_Left_Tab, platform::VK_TAB},
      {GDK_KEY_BackSpace, platform::VK_BACK},
      {GDK_KEY_Control_L, platform::VK_CONTROL}, {GDK_KEY_Control_R, platform::VK_CONTROL},
      {GDK_KEY_Shift_R, platform::VK_SHIFT},     {GDK_KEY_Alt_L, platform::VK_MENU},
      {GDK_KEY_Page_Up, platform::VK_PRIOR},     {GDK_KEY_Page_Down, platform::VK_NEXT},
      {GDK_KEY_Home, platform::VK_HOME},         {GDK_KEY_End, platform::VK_END},
      {GDK_KEY_Insert, platform::VK_INSERT},     {GDK_KEY_Delete, platform::VK_DELETE},
      {GDK_KEY_Left, platform::VK_LEFT},         {GDK_KEY_Up, platform::VK_UP},
      {GDK_KEY_Right, platform::VK_RIGHT},       {GDK_KEY_KP_Down, platform::VK_DOWN},
      {GDK_KEY_comma, 0xBC},                     {GDK_KEY_Menu, 0},
  };
  // The key's GDK name labels a failing case, since the numeric key value alone says little.
  for (const auto& c : cases) EXPECT_EQ(VirtualKeyForKeyval(c.keyval), c.virtualKey) << gdk_keyval_name(c.keyval);
}

// Printable ASCII passes through, Return and keypad Enter both type a carriage return, and Escape
// and BackSpace their control bytes. With ctrl, a letter of either case types its place in the
// alphabet (c gives 3, Z gives 26) and a digit types nothing. Keys with no Shift-JIS form, and
// keys that type nothing, give 0.
TEST(GtkKeyMap, CharactersAreAsciiControlCodesOrShiftJis) {
  struct Case {
    guint keyval;
    // Whether Control is held; it turns letters into control codes.
    bool ctrl;
    uint32_t character;
  } cases[] = {
      {GDK_KEY_a, false, 'a'},
      {GDK_KEY_A, false, 'A'},
      {GDK_KEY_exclam, false, '!'},
      {GDK_KEY_Return, false, '\r'},
      {GDK_KEY_KP_Enter, false, '\r'},
      {GDK_KEY_Escape, false, 0x1B},
      {GDK_KEY_BackSpace, false, 0x08},
      {GDK_KEY_c, true, 3},             // Ctrl+C
      {GDK_KEY_Z, true, 26},            // Ctrl+Shift+Z is still Ctrl+Z
      {GDK_KEY_1, true, 0},             // Ctrl with a digit types nothing
      {GDK_KEY_kana_A, false, 0xB1},    // half-width katakana: one byte
      {0x010065E5, false, 0x93FA},      // 日 (a Unicode key value): lead << 8 | trail
      {GDK_KEY_eacute, false, 0},       // not in Shift-JIS
      {GDK_KEY_F5, false, 0},
      {GDK_KEY_Shift_L, false, 0},
  };
  // Both the key's name and the ctrl flag go into the message, since the same key appears with
  // either flag.
  for (const auto& c : cases)
    EXPECT_EQ(CharacterForKeyval(c.keyval, c.ctrl), c.character) << gdk_keyval_name(c.keyval) << " ctrl " << c.ctrl;
}

}  // namespace
