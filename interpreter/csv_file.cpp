// CSV files of scripts: the open file's state, the field reader and the line
// writer, with the one-byte scrambling of the "rc" and "wc" modes.
#include "interpreter/csv_file.h"

#include "archive/extraction.h"
#include "archive/temp_copy.h"
#include "core/engine_settings.h"
#include "core/error_captions.h"
#include "interpreter/texts.h"
#include "platform/encoding.h"
#include "platform/files.h"

// A non-empty name is what marks a CSV file as open. OpenCsvFile refuses a second file on this
// test, and CloseCsvFile returns at once when it is empty.
std::string csvTempName;
FILE* csvFile = nullptr;
uint8_t csvReading = 0;
// When set, every byte read or written is XORed with the CSV key.
uint8_t csvScrambled = 0;
// Set when the file is a temporary copy extracted from the archives. Closing the file, or a failed
// open, deletes the copy.
uint8_t csvTempActive = 0;
// Set when a file is opened for writing, so the first BeginCsvLine writes no line break.
uint8_t csvFirstLine = 0;

namespace {

struct CsvMode {
  const char* name;
  uint8_t reading;
  uint8_t scrambled;
};
// The mode must match one of these names exactly. It sets the reading and scrambling flags.
constexpr CsvMode kCsvModes[] = {{"r", 1, 0}, {"rc", 1, 1}, {"w", 0, 0}, {"wc", 0, 1}};

// EOF is returned as it is, never XORed, so callers can still recognise the end of the file.
int NextByte() {
  int c = std::getc(csvFile);
  if (c == EOF) return EOF;
  return csvScrambled ? (c ^ engine_settings::kCsvScrambleKey) : c;
}

void PutBytes(std::string_view bytes) {
  for (char c : bytes) {
    unsigned char b = static_cast<unsigned char>(c);
    std::putc(csvScrambled ? (b ^ engine_settings::kCsvScrambleKey) : b, csvFile);
  }
}

}  // namespace

void OpenCsvFile(std::string_view name, std::string_view mode) {
  if (!csvTempName.empty()) ReportError(kCaptionError, kTwoCsvFiles);
  if (name.size() > kMaxCsvNameLength) ReportError(kCaptionError, kCsvNameTooLong);
  const CsvMode* chosen = nullptr;
  for (const CsvMode& m : kCsvModes)
    if (mode == m.name) chosen = &m;
  // An unknown mode could open for writing a file meant to be read.
  if (chosen == nullptr) ReportError(kCaptionError, kCsvBadMode);
  csvReading = chosen->reading;
  csvScrambled = chosen->scrambled;
  // The name is stored before opening. The failure path below clears it again, leaving no file
  // marked open.
  csvTempName.assign(name);
  csvTempActive = 0;
  if (csvReading) {
    // A file that is not on disk is extracted from the archives to a temporary copy, which is
    // opened with plain fopen.
    if (!platform::FileExists(csvTempName) && ExtractToTempFile(csvTempName)) csvTempActive = 1;
    csvFile = csvTempActive ? std::fopen(csvTempName.c_str(), "rb") : platform::OpenFile(csvTempName, "rb");
  } else {
    csvFile = platform::OpenFile(csvTempName, "wb");
    csvFirstLine = 1;
  }
  if (csvFile == nullptr) {
    if (csvTempActive) RemoveTempCopy(csvTempName);
    csvTempName.clear();
    csvTempActive = 0;
    ReportError(kCaptionError, kCsvCannotOpen);
  }
}

void CloseCsvFile() {
  if (csvTempName.empty()) return;
  if (csvFile != nullptr) std::fclose(csvFile);
  csvFile = nullptr;
  if (csvTempActive) RemoveTempCopy(csvTempName);
  csvTempName.clear();
  csvTempActive = 0;
}

void RequireCsvFile() {
  if (csvTempName.empty() || csvFile == nullptr) ReportError(kCaptionError, kCsvNotOpen);
}

// A lead byte always takes the next byte with it, so a trail byte equal to ',' or '\n' does not
// end the field. Bytes past 511 are dropped, but reading continues to the stop byte. In numeric
// mode, " 12\t," yields "12".
std::string ReadCsvField(bool numeric) {
  std::string field;
  auto keep = [&field](int c) {
    if (field.size() < kMaxCsvFieldLength) field.push_back(static_cast<char>(c));
  };
  for (;;) {
    int c = NextByte();
    if (c == EOF || c == '\n' || c == ',') break;
    if (c == '\r' || (numeric && (c == ' ' || c == '\t'))) continue;
    keep(c);
    if (platform::IsSjisLeadByte(static_cast<unsigned char>(c))) {
      int trail = NextByte();
      if (trail == EOF) break;
      keep(trail);
    }
  }
  return field;
}

// The end-of-file flag is set only once a read has hit the end, so this reports on the last read,
// not the next one.
int32_t CsvAtEnd() { return std::feof(csvFile) ? 1 : 0; }

void BeginCsvLine() {
  // Three lines a, b and c are written as "a\r\nb\r\nc", with no line break after the last.
  if (!csvFirstLine) PutBytes("\r\n");
  csvFirstLine = 0;
}

void WriteCsvText(std::string_view text) { PutBytes(text); }

void WriteCsvSeparator() { PutBytes(","); }
