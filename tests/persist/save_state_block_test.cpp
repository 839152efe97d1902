// The save-state block's layout: the empty block's size and item offsets,
// a full state read back field for field, short and over-long input, the
// music-name rule, the optional overlays and a damaged call-stack depth.
#include <string>

#include <gtest/gtest.h>

#include "core/saved_state.h"
#include "persist/save_stream.h"

namespace {

// Serializes `state` into a fresh stream with the given shape and returns the stream's bytes; the
// default shape is what the layout tests measure against.
std::string Write(SavedState& state, const SaveBlockShape& shape = {}) {
  SaveStream stream;
  SerializeGameState(stream, state, shape);
  return std::string(stream.Image());
}

// Reads through the same `SerializeGameState` entry point as `Write`, with the stream made for
// reading, so one routine serves both directions.
BlockReadResult Read(const std::string& bytes, SavedState& out, const SaveBlockShape& shape = {}) {
  SaveStream stream = SaveStream::ForReading(bytes);
  return SerializeGameState(stream, out, shape);
}

int32_t IntAt(const std::string& bytes, size_t offset) {
  uint32_t v = 0;
  // Builds the value little-endian: starting from byte 3, each step shifts left and adds the next
  // lower byte, so bytes 44 33 22 11 give 0x11223344; the unsigned char cast stops a high byte
  // from sign-extending.
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes[offset + i]);
  return static_cast<int32_t>(v);
}

TEST(SaveStateBlockTest, TheEmptyBlockHasTheLayoutsSizeAndOffsets) {
  SavedState state;
  state.sprites[0].x = 0x11223344;
  state.numVars.assign(200, 0);
  state.numVars[0] = -2;
  const std::string bytes = Write(state);
  EXPECT_EQ(bytes.size(), 35952u);
  EXPECT_EQ(IntAt(bytes, 0), 1);
  // Item 2: bold, shadow, page length, menu mode, then red, blue, green.
  EXPECT_EQ(IntAt(bytes, 4), 1);
  // Offset 20 is the fifth int of item 2 in the order above, red, which a default state writes as
  // 255.
  EXPECT_EQ(IntAt(bytes, 16 + 4), 255);
  // Item 10 starts at 176 with sprite 0's empty spec; item 11 at 21,176.
  EXPECT_EQ(bytes[176], '\0');
  // An empty spec takes only its NUL at 176, so sprite 0's x begins at 177.
  EXPECT_EQ(IntAt(bytes, 177), 0x11223344);
  // 21176 is 176 plus 1000 sprite records of 21 bytes each (one NUL and five ints), so the first
  // number variable sits here.
  EXPECT_EQ(IntAt(bytes, 21176), -2);
}

TEST(SaveStateBlockTest, AFullStateReadsBackFieldForField) {
  SavedState state;
  state.text.textColorR = 1, state.text.textColorB = 2, state.text.textColorG = 3;
  state.text.windowEffectMask = "mask.bmp";
  state.text.btndefName = "buttons.bmp";
  state.text.rubyFontFace = "face";
  state.lookback.currentPageLength = 40;
  state.lookback.tagSet = 1;
  state.overlays.bars[99][6] = 0xABCDEF;
  state.overlays.numbers[3][0] = 12;
  state.sound.bgmKeptForSaves = 1;
  state.sound.loopBgmLoopName = "loop.ogg";
  state.sound.bgmSavedName = "31";
  state.backgroundName = "sky.bmp";
  state.standingNames[2] = "right.bmp";
  state.standingY[1] = -7;
  state.savePointStanding[5] = 128;
  state.sprites[999].spec = ":a;last.bmp";
  state.sprites[999].alpha = 9;
  state.sprites2[255].spec = "turn.bmp";
  state.sprites2[255].additive = 1;
  state.numVars.assign(300, 0);
  state.strVars.assign(300, "");
  state.numVars[299] = 5;
  // 2047 characters is the most a string variable keeps, so this one round-trips whole.
  state.strVars[299] = std::string(2047, 'x');
  state.callStack = {10, 20, 30};
  state.arrayElements = {1, 2, 3, 4, 5};
  state.allSprite2Hidden = 1;
  state.bgmFileName = "music.ogg";
  state.cdTrack = 4;
  SaveBlockShape shape;
  shape.globalBorder = 300;
  shape.arrayCounts = {2, 3};
  const std::string bytes = Write(state, shape);

  SavedState back;
  ASSERT_EQ(Read(bytes, back, shape), BlockReadResult::kRead);
  // Writing the read-back state again gives identical bytes, which covers every field and not only
  // those checked below.
  EXPECT_EQ(Write(back, shape), bytes);
  EXPECT_EQ(back.text.textColorB, 2);
  EXPECT_EQ(back.overlays.bars[99][6], 0xABCDEF);
  EXPECT_EQ(back.sprites[999].spec, ":a;last.bmp");
  EXPECT_EQ(back.strVars[299].size(), 2047u);
  EXPECT_EQ(back.callStack, (std::vector<int32_t>{10, 20, 30}));
  EXPECT_EQ(back.arrayElements, (std::vector<int32_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(back.bgmFileName, "music.ogg");
  EXPECT_EQ(back.sound.bgmSavedName, "31");
  EXPECT_EQ(back.lookback.tagSet, 1);
}

TEST(SaveStateBlockTest, ABlockCutShortReadsTheRestAsZerosAndEmptyStrings) {
  SavedState state;
  state.sprites[3].spec = "a.bmp";
  state.sprites[500].spec = "b.bmp";
  state.numVars.assign(200, 7);
  const std::string bytes = Write(state);
  SavedState back;
  // Stale values in `back` must be replaced by defaults, which shows that a short read resets
  // fields instead of skipping them.
  back.sprites[500].spec = "stale";
  back.effectSpeed = 3;
  // The cut lands two bytes into sprite 10: ten 21-byte records plus the five letters of sprite
  // 3's name. Sprite 3 comes back, and everything later reads as zero or empty.
  ASSERT_EQ(Read(bytes.substr(0, 176 + 10 * 21 + 5 + 2), back), BlockReadResult::kRead);
  EXPECT_EQ(back.sprites[3].spec, "a.bmp");
  EXPECT_EQ(back.sprites[500].spec, "");
  EXPECT_EQ(back.numVars[0], 0);
  EXPECT_EQ(back.effectSpeed, 0);
  EXPECT_EQ(back.text.textWindowErase, 0);
}

TEST(SaveStateBlockTest, OverLongStringsAreCutAtTheirFieldAndTheStreamStaysAligned) {
  SavedState state;
  state.backgroundName = std::string(600, 'b');
  state.sound.bgmSavedName = std::string(100, 's');
  state.numVars.assign(200, 0);
  state.strVars.assign(200, "");
  state.strVars[0] = std::string(5000, 'v');
  state.numVars[1] = 42;
  state.sprites2[0].angle = 90;
  SavedState back;
  ASSERT_EQ(Read(Write(state), back), BlockReadResult::kRead);
  // Each string is cut to its field's limit (255 here, 2047 and 63 below); the checks on the
  // fields that follow show that the cut keeps later reads aligned.
  EXPECT_EQ(back.backgroundName, std::string(255, 'b'));
  EXPECT_EQ(back.strVars[0], std::string(2047, 'v'));
  EXPECT_EQ(back.numVars[1], 42);
  EXPECT_EQ(back.sprites2[0].angle, 90);
  EXPECT_EQ(back.sound.bgmSavedName, std::string(63, 's'));
}

TEST(SaveStateBlockTest, TheMusicNameIsKeptOnlyWithoutAVoiceOnTheMusicPlayer) {
  struct Case {
    int32_t kept, voiceAtSave, voiceAtLoad;
    const char* loaded;
  } cases[] = {
      {1, 0, 0, "music.ogg"}, {0, 0, 0, "live.ogg"}, {1, 1, 0, ""}, {1, 0, 1, "live.ogg"},
  };
  // A kept name comes back only when no voice uses the music player at save or at load; a voice at
  // save gives an empty name, and otherwise the running name stays.
  for (const Case& c : cases) {
    SavedState state;
    state.sound.bgmKeptForSaves = c.kept;
    state.sound.voiceOnBgmChannel = c.voiceAtSave;
    state.bgmFileName = "music.ogg";
    state.effectSpeed = 2;
    SavedState back;
    back.sound.voiceOnBgmChannel = c.voiceAtLoad;
    back.bgmFileName = "live.ogg";
    ASSERT_EQ(Read(Write(state), back), BlockReadResult::kRead);
    EXPECT_EQ(back.bgmFileName, c.loaded) << c.kept << c.voiceAtSave << c.voiceAtLoad;
    EXPECT_EQ(back.effectSpeed, 2);  // the stored string is consumed either way
  }
}

TEST(SaveStateBlockTest, VersionZeroHasNoOverlaysAndADamagedDepthIsReported) {
  SavedState state;
  state.version = 0;
  state.effectSpeed = 1;
  const std::string bytes = Write(state);
  // Version 0 leaves out the 5200 bytes of the overlay item.
  EXPECT_EQ(bytes.size(), 35952u - 5200);
  SavedState back;
  ASSERT_EQ(Read(bytes, back), BlockReadResult::kRead);
  EXPECT_EQ(back.effectSpeed, 1);
  // With no overlays stored, the bars keep -1 in their second field, the free-row mark.
  EXPECT_EQ(back.overlays.bars[0][1], -1);

  std::string damaged = Write(state = SavedState{});
  // The call-stack depth of a default state lies 1000 bytes after item 11 starts.
  const size_t depth = 21176 + 1000;
  for (int32_t bad : {1001, -1}) {
    // Writes `bad` little-endian over the depth; both 1001 and -1 must be refused.
    for (int i = 0; i < 4; ++i) damaged[depth + i] = static_cast<char>((static_cast<uint32_t>(bad) >> (8 * i)) & 0xFF);
    SavedState out;
    EXPECT_EQ(Read(damaged, out), BlockReadResult::kBadCallStack) << bad;
  }
}

}  // namespace
