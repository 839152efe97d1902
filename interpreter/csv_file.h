// The one CSV file a script may have open: plain or scrambled, read field by
// field or written line by line (CR LF between lines, no quoting).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

struct CsvFile {
  // The open file's path (a temporary copy when it came from an archive);
  // empty = no CSV file open.
  std::string csvTempName;
  FILE* csvFile = nullptr;
  uint8_t csvReading = 0;     // the read modes
  uint8_t csvScrambled = 0;   // "rc" and "wc": every byte XOR the CSV key
  uint8_t csvTempActive = 0;  // a temporary copy, deleted on close
  uint8_t csvFirstLine = 0;   // no line written yet
};

extern CsvFile csv;

// Longest file name and field; a longer field is cut and read on to its end.
inline constexpr size_t kMaxCsvNameLength = 255;
inline constexpr size_t kMaxCsvFieldLength = 511;

// csvopen: modes "r", "rc", "w", "wc"; reading falls back to the archives.
// Ends the run for a second open file, an unknown mode, a name that is too
// long or a file that cannot be opened.
void OpenCsvFile(std::string_view name, std::string_view mode);
// csvclose, and the close at a reset and at the end of the program: deletes
// a temporary copy. Nothing happens with no file open.
void CloseCsvFile();

// Ends the run with "csvファイルを開いていません。" when no file is open.
void RequireCsvFile();
// The next field: up to a line feed, a comma or the end of the file (the
// stop byte is consumed), carriage returns dropped, a double-byte character
// taken whole; numeric fields also drop tabs and spaces.
std::string ReadCsvField(bool numeric);
// 1 when the last read reached the end of the file.
int32_t CsvAtEnd();

// csvwrite: the line break before every line but the first, the text of one
// operand, and the comma between operands.
void BeginCsvLine();
void WriteCsvText(std::string_view text);
void WriteCsvSeparator();
