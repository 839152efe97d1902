// An independent reader of save files written from the layout table alone
// (little-endian int32 fields, NUL-terminated strings, the 23 items in
// order, then the lists and the position), to check the engine's writer.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace save_layout {

// One item-10 entry: a spec string followed by five int32 fields. xOffset is the file position of
// x, so a test can patch that field in place.
struct Sprite {
  std::string spec;
  int32_t x, y, visible, cell, alpha;
  size_t xOffset;  // of x, in the file
};

// Filled by Parse in file order. The *Offset fields are byte positions in the file, so tests can
// build damaged copies by overwriting an int32 at a known place.
struct SaveFile {
  int32_t version = 0;
  int32_t textBold = 0, textShadow = 0;
  std::vector<int32_t> textArea;  // item 5: text left .. window bottom, 14 ints
  std::vector<int32_t> bars;      // 100 rows of 7
  std::vector<int32_t> numbers;   // 100 rows of 6
  int32_t lookbackOn = 0;
  int32_t rubyOn = 0;
  std::string backgroundName;
  std::string standingNames[3];
  std::vector<Sprite> sprites;        // 1000
  // Holds exactly `border` entries, one per variable below the border passed to Parse; strVars
  // runs in step with it.
  std::vector<int32_t> numVars;       // 0 .. border-1
  std::vector<std::string> strVars;
  std::vector<int32_t> callStack;
  int32_t monoMode = 0, negaMode = 0;
  int32_t cdTrack = 0;
  int32_t allSpritesHidden = 0, effectSpeed = 0;
  std::vector<int32_t> arrayElements;
  std::vector<std::string> sprite2Specs;  // 256
  std::vector<std::string> pages, tags;
  int32_t line = 0, colons = 0;
  std::string trailer;  // what follows the position (savegame2's text)
  // Bytes up to the end of item 23, the same value as pageCountOffset.
  size_t blockSize = 0;
  size_t callStackOffset = 0;  // of item 12's depth
  size_t pageCountOffset = 0;
  size_t positionOffset = 0;   // of the line count
  size_t sprite2Offset = 0;    // of item 22
  std::vector<size_t> sprite2Fields;  // of each second-kind sprite's cx
  size_t textAreaOffset = 0;   // of item 5's text left
  size_t item23Offset = 0;
};

// A forward cursor over a string it only references, so the bytes must outlive the Reader. Every
// read throws std::runtime_error at the end of the data instead of reading past it.
class Reader {
 public:
  explicit Reader(const std::string& bytes) : b_(bytes) {}
  // Builds the value from byte 3 down to byte 0, shifting left each time. For example, 0C 00 00 00
  // gives 12, and FF FF FF FF gives -1 after the signed cast.
  int32_t I() {
    if (p_ + 4 > b_.size()) throw std::runtime_error("short int at " + std::to_string(p_));
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b_[p_ + i]);
    p_ += 4;
    return static_cast<int32_t>(v);
  }
  // Returns the bytes up to the next NUL and moves past the NUL. An empty string therefore still
  // uses one byte.
  std::string S() {
    size_t end = b_.find('\0', p_);
    if (end == std::string::npos) throw std::runtime_error("unterminated string at " + std::to_string(p_));
    std::string s = b_.substr(p_, end - p_);
    p_ = end + 1;
    return s;
  }
  // Reads n ints and keeps them only when `into` is given, which is how unchecked fields are
  // skipped.
  void Ints(int n, std::vector<int32_t>* into = nullptr) {
    for (int i = 0; i < n; ++i) {
      const int32_t v = I();
      if (into) into->push_back(v);
    }
  }
  size_t pos() const { return p_; }
  // The unread remainder; the cursor does not move.
  std::string Rest() const { return b_.substr(p_); }

 private:
  const std::string& b_;
  size_t p_ = 0;
};

// `arrayElements`: the total element count of the arrays the script declares.
inline SaveFile Parse(const std::string& bytes, int border = 200, int arrayElements = 0) {
  SaveFile f;
  Reader r(bytes);
  f.version = r.I();                                // 1
  f.textBold = r.I(), f.textShadow = r.I(), r.Ints(5); // 2
  r.S(), r.S();                                     // 3
  r.Ints(2), r.S();                                 // 4
  f.textAreaOffset = r.pos();
  r.Ints(14, &f.textArea), r.S();                   // 5
  r.Ints(6);                                        // 6
  f.backgroundName = r.S();                         // 7
  for (auto& name : f.standingNames) name = r.S();
  r.Ints(6);                                        // 8
  r.Ints(6);                                        // 9
  for (int i = 0; i < 1000; ++i) {                  // 10
    Sprite s;
    s.spec = r.S();
    s.xOffset = r.pos();
    s.x = r.I(), s.y = r.I(), s.visible = r.I(), s.cell = r.I(), s.alpha = r.I();
    f.sprites.push_back(s);
  }
  for (int i = 0; i < border; ++i) {                // 11
    f.numVars.push_back(r.I());
    f.strVars.push_back(r.S());
  }
  f.callStackOffset = r.pos();
  const int32_t depth = r.I();                      // 12
  // A negative depth adds no entries here, since the loop never runs.
  for (int i = 0; i < depth; ++i) f.callStack.push_back(r.I());
  f.monoMode = r.I(), r.Ints(3), f.negaMode = r.I(); // 13
  r.S(), r.S();                                     // 14
  f.cdTrack = r.I(), r.Ints(4);
  r.I(), r.S();                                     // 15
  r.Ints(2);                                        // 16
  // The two tables of item 17 are present only when version is above 0.
  if (f.version > 0) r.Ints(100 * 7, &f.bars), r.Ints(100 * 6, &f.numbers);  // 17
  r.I(), f.allSpritesHidden = r.I(), f.lookbackOn = r.I(), r.S();  // 18
  for (int i = 0; i < arrayElements; ++i) f.arrayElements.push_back(r.I());  // 19
  f.effectSpeed = r.I(), r.I(), r.S(), r.S();       // 20
  f.rubyOn = r.I(), r.Ints(2), r.S(), r.I();        // 21
  f.sprite2Offset = r.pos();
  for (int i = 0; i < 256; ++i) {                   // 22
    f.sprite2Specs.push_back(r.S());
    f.sprite2Fields.push_back(r.pos());
    r.Ints(8);
  }
  f.item23Offset = r.pos();
  r.Ints(7), r.S();                                 // 23
  f.blockSize = f.pageCountOffset = r.pos();
  const int32_t pages = r.I();
  for (int i = 0; i < pages; ++i) f.pages.push_back(r.S());
  const int32_t tags = r.I();
  for (int i = 0; i < tags; ++i) f.tags.push_back(r.S());
  f.positionOffset = r.pos();
  f.line = r.I();
  f.colons = r.I();
  // Whatever follows the line and colon counts, for example savegame2's text.
  f.trailer = r.Rest();
  return f;
}

}  // namespace save_layout
