// SaveStream's primitives: little-endian integers, NUL-ended strings, and
// the reads past the end of a file that give 0 and "".
#include <string>

#include <gtest/gtest.h>

#include "persist/save_stream.h"

namespace {

// Integers go low byte first, and each string ends with a NUL, so an empty one is a lone NUL byte.
TEST(SaveStreamTest, WritesLittleEndianIntegersAndTerminatedStrings) {
  SaveStream out;
  out.WriteInt(0x01020304);
  out.WriteInt(-1);
  out.WriteString("ab");
  out.WriteString("");
  EXPECT_EQ(out.Image(), std::string("\x04\x03\x02\x01\xFF\xFF\xFF\xFF" "ab\0\0", 12));
  out.Rewind();
  EXPECT_EQ(out.Size(), 0u);
}

TEST(SaveStreamTest, ReadsPastTheEndGiveZeroAndEmpty) {
  SaveStream in = SaveStream::ForReading(std::string("\x05\x00\x00\x00" "xy\0" "z" "\x07\x00", 10));
  EXPECT_EQ(in.ReadInt(), 5);
  EXPECT_EQ(in.ReadString(256), "xy");
  // The last string ends at the final NUL byte of the data.
  EXPECT_EQ(in.ReadString(256), std::string("z\x07", 2));
  // The data is used up: later reads give 0 and "" and set `ranShort`.
  EXPECT_EQ(in.ReadInt(), 0);
  EXPECT_EQ(in.ReadString(256), "");
  EXPECT_TRUE(in.ranShort());
  SaveStream partial = SaveStream::ForReading(std::string("\x01\x02", 2));
  // Two bytes cannot make an int, so the read gives 0 and still consumes them.
  EXPECT_EQ(partial.ReadInt(), 0);
  EXPECT_EQ(partial.Remaining(), 0u);
}

}  // namespace
