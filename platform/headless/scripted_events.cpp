// Parser of the headless events file: timed clicks, keys, pointer moves,
// wheel notches, window closing and answers for message boxes, and the
// "next" lines that wait for the engine instead of a time.
#include <charconv>
#include <map>

#include "platform/headless/headless_config.h"
#include "platform/input.h"
#include "platform/message_box.h"

namespace platform::headless {
namespace {

// Splits a line at blanks, tabs and carriage returns, dropping empty runs, so "  100\tclick 3 4\r"
// gives "100", "click", "3" and "4". The words are views into the line's text and last only as
// long as it does.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

template <typename T>
bool ParseNumber(std::string_view word, T* out) {
  // True only when the whole word is one number of type T: "12x" fails the end check and an empty
  // word fails the parse. from_chars takes no leading '+', which is why "+N" loses its '+' before
  // it gets here.
  auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), *out);
  return ec == std::errc() && ptr == word.data() + word.size();
}

// Maps one key name, in any letter case, to a virtual-key code: a named key, a letter to its
// capital ('a' gives 'A'), a digit to its own character, or "f1" to "f12" to VK_F1 + n − 1 ("f10"
// gives VK_F1 + 9). A bare "f" is the letter F; "f0", "f13" and an empty name give nothing.
std::optional<unsigned> SingleKey(std::string_view name) {
  static const std::map<std::string_view, unsigned> named = {
      {"space", VK_SPACE},     {"enter", VK_RETURN},   {"return", VK_RETURN}, {"esc", VK_ESCAPE},
      {"escape", VK_ESCAPE},   {"tab", VK_TAB},        {"backspace", VK_BACK}, {"up", VK_UP},
      {"down", VK_DOWN},       {"left", VK_LEFT},      {"right", VK_RIGHT},   {"ctrl", VK_CONTROL},
      {"control", VK_CONTROL}, {"shift", VK_SHIFT},    {"alt", VK_MENU},      {"pageup", VK_PRIOR},
      {"pagedown", VK_NEXT},   {"home", VK_HOME},      {"end", VK_END},       {"insert", VK_INSERT},
      {"delete", VK_DELETE},   {"pause", VK_PAUSE},
  };
  std::string lower;
  for (char c : name) lower.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  if (auto it = named.find(lower); it != named.end()) return it->second;
  if (lower.size() == 1 && lower[0] >= 'a' && lower[0] <= 'z') return static_cast<unsigned>(lower[0] - 'a' + 'A');
  if (lower.size() == 1 && lower[0] >= '0' && lower[0] <= '9') return static_cast<unsigned>(lower[0]);
  if (lower.size() >= 2 && lower[0] == 'f') {
    int n = 0;
    if (ParseNumber(std::string_view(lower).substr(1), &n) && n >= 1 && n <= 12)
      return VK_F1 + static_cast<unsigned>(n - 1);
  }
  return std::nullopt;
}

}  // namespace

// Splits the name at each '+', keeping the written order, so "ctrl+a" gives VK_CONTROL then 'A'.
// The loop runs while start <= size, so a leading, trailing or doubled '+' makes an empty piece
// and the whole name fails.
std::optional<std::vector<unsigned>> ParseKeyName(std::string_view name) {
  std::vector<unsigned> keys;
  size_t start = 0;
  while (start <= name.size()) {
    size_t plus = name.find('+', start);
    if (plus == std::string_view::npos) plus = name.size();
    auto key = SingleKey(name.substr(start, plus - start));
    if (!key) return std::nullopt;
    keys.push_back(*key);
    start = plus + 1;
  }
  if (keys.empty()) return std::nullopt;
  return keys;
}

// Reads the text one '\n'-ended line at a time and stops at the first bad line, discarding the
// events already read. lineNumber counts blank and '#' lines too, so an error names the line as it
// stands in the file.
std::optional<std::vector<ScriptedEvent>> ParseEvents(std::string_view text, std::string* error) {
  std::vector<ScriptedEvent> events;
  int lineNumber = 0;
  int nextLines = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNumber;
    auto words = Words(line);
    // Any first word beginning with '#' skips the line, so "#x" and "# x" are both comments.
    if (words.empty() || words[0][0] == '#') continue;
    auto fail = [&](const char* why) {
      if (error) *error = "events line " + std::to_string(lineNumber) + ": " + why;
      return std::nullopt;
    };
    ScriptedEvent e;
    e.next = words[0] == "next";
    // Counts only the "next" lines above this one; its own is added further down, after the
    // checks. "next key a", "500 click", "next click" get 0, 1 and 1.
    e.nextLinesBefore = nextLines;
    // The time is unsigned, so a negative time fails here.
    if (!e.next && !ParseNumber(words[0], &e.atMs)) return fail("expected a time in milliseconds or next");
    // "next +N": the delay is a word of its own, taken out so that the event
    // reads as after a plain "next".
    const bool delayed = e.next && words.size() >= 2 && words[1][0] == '+';
    if (delayed) {
      if (!ParseNumber(words[1].substr(1), &e.delayMs)) return fail("expected +milliseconds after next");
      // Once "+N" is removed, words[1] is the event name for every check below, as after a plain
      // "next": "next +200 key enter" gives delayMs 200 and the words "next", "key", "enter".
      words.erase(words.begin() + 1);
    }
    if (words.size() < 2) return fail("expected an event name");
    std::string_view kind = words[1];
    if (e.next && kind != "click" && kind != "rclick" && kind != "key" && kind != "text" && kind != "answer" &&
        kind != "shot")
      return fail("next takes click, rclick, key, text, answer or shot");
    if (delayed && kind == "answer") return fail("an answer waits for its box: next +N takes no answer");
    nextLines += e.next;
    // position reads words[first] and words[first + 1] unchecked, so each caller tests args first.
    size_t args = words.size() - 2;
    auto position = [&](size_t first) {
      return ParseNumber(words[first], &e.x) && ParseNumber(words[first + 1], &e.y);
    };
    if (kind == "click" || kind == "rclick") {
      e.kind = kind == "click" ? ScriptedEvent::Kind::Click : ScriptedEvent::Kind::RightClick;
      if (args == 2) {
        if (!position(2)) return fail("expected x and y");
        e.hasPosition = true;
      } else if (args != 0) {
        return fail("click takes no position or x and y");
      }
    } else if (kind == "key" || kind == "keydown" || kind == "keyup") {
      e.kind = kind == "key" ? ScriptedEvent::Kind::Key
                             : kind == "keydown" ? ScriptedEvent::Kind::KeyDown : ScriptedEvent::Kind::KeyUp;
      if (args != 1) return fail("expected one key name");
      auto keys = ParseKeyName(words[2]);
      if (!keys) return fail("unknown key name");
      e.keys = *keys;
    } else if (kind == "move") {
      e.kind = ScriptedEvent::Kind::Move;
      if (args != 2 || !position(2)) return fail("expected x and y");
      e.hasPosition = true;
    } else if (kind == "wheel") {
      e.kind = ScriptedEvent::Kind::Wheel;
      if (args != 1 || !ParseNumber(words[2], &e.wheelNotches)) return fail("expected a number of notches");
    } else if (kind == "close") {
      e.kind = ScriptedEvent::Kind::Close;
      if (args != 0) return fail("close takes nothing");
    } else if (kind == "answer") {
      e.kind = ScriptedEvent::Kind::Answer;
      if (args != 1) return fail("expected ok, cancel, yes or no");
      if (words[2] == "ok") e.answer = IDOK;
      else if (words[2] == "cancel") e.answer = IDCANCEL;
      else if (words[2] == "yes") e.answer = IDYES;
      else if (words[2] == "no") e.answer = IDNO;
      else return fail("expected ok, cancel, yes or no");
    } else if (kind == "menu") {
      e.kind = ScriptedEvent::Kind::Menu;
      if (args != 1) return fail("expected open, close or a menu command");
      if (words[2] == "open") e.menuAction = ScriptedEvent::MenuAction::Open;
      else if (words[2] == "close") e.menuAction = ScriptedEvent::MenuAction::Close;
      else if (!ParseNumber(words[2], &e.id)) return fail("expected open, close or a menu command");
    } else if (kind == "pad") {
      e.kind = ScriptedEvent::Kind::Pad;
      // The mask is eight buttons, bit n for button n + 1, and each stick axis must lie in
      // -100..100.
      if (args != 3 || !ParseNumber(words[2], &e.padButtons) || e.padButtons > 0xFF || !position(3) || e.x < -100 ||
          e.x > 100 || e.y < -100 || e.y > 100)
        return fail("expected a button mask of 0-255 and x and y in -100..100");
    } else if (kind == "text" || kind == "control" || kind == "shot") {
      e.kind = kind == "text" ? ScriptedEvent::Kind::Text
               : kind == "shot" ? ScriptedEvent::Kind::Shot : ScriptedEvent::Kind::Control;
      size_t first = 2;
      if (kind == "control") {
        // For "control" the id is the first argument and the value starts at the next word; args <
        // 2 makes sure that word exists.
        if (args < 2 || !ParseNumber(words[2], &e.id)) return fail("expected a control and a value");
        first = 3;
      }
      // The rest of the line as it is, blanks inside included (nothing for
      // a bare "text", which empties the field).
      std::string_view rest;
      // The rest is cut from the raw line at the first argument's offset, so blanks inside stay as
      // typed: "text  a  b" gives "a  b". Trailing blanks and '\r' are trimmed.
      if (words.size() > first) rest = line.substr(static_cast<size_t>(words[first].data() - line.data()));
      while (!rest.empty() && (rest.back() == '\r' || rest.back() == ' ' || rest.back() == '\t')) rest.remove_suffix(1);
      e.text = std::string(rest);
      // Only a shot needs text; an empty text or control value is kept.
      if (e.kind == ScriptedEvent::Kind::Shot && e.text.empty()) return fail("expected a file name");
    } else {
      return fail("unknown event");
    }
    events.push_back(std::move(e));
  }
  return events;
}

// Takes exactly 19 characters with '-', '-', 'T' or a blank, ':' and ':' at fixed places, then
// reads the six fields by position. The day is checked only against 1..31, whatever the month, and
// the year not at all.
std::optional<LocalDateTime> ParseLocalDateTime(std::string_view text) {
  if (text.size() != 19 || text[4] != '-' || text[7] != '-' || (text[10] != 'T' && text[10] != ' ') ||
      text[13] != ':' || text[16] != ':')
    return std::nullopt;
  LocalDateTime t;
  if (!ParseNumber(text.substr(0, 4), &t.year) || !ParseNumber(text.substr(5, 2), &t.month) ||
      !ParseNumber(text.substr(8, 2), &t.day) || !ParseNumber(text.substr(11, 2), &t.hour) ||
      !ParseNumber(text.substr(14, 2), &t.minute) || !ParseNumber(text.substr(17, 2), &t.second))
    return std::nullopt;
  if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 || t.hour > 23 || t.minute > 59 || t.second > 59)
    return std::nullopt;
  return t;
}

}  // namespace platform::headless
