// CSV files of scripts: the open file's state, the field reader and the line
// writer, with the one-byte scrambling of the "rc" and "wc" modes.
#include "interpreter/csv_file.h"

#include "archive/extraction.h"
#include "archive/temp_copy.h"
#include "core/engine_settings.h"
#include "core/error_captions.h"
#include "platform/encoding.h"
#include "platform/files.h"

std::string csvTempName;
FILE* csvFile = nullptr;
uint8_t csvReading = 0;
uint8_t csvScrambled = 0;
uint8_t csvTempActive = 0;
uint8_t csvFirstLine = 0;

namespace {

// CSVファイルを二つ同時に開こうとしました。
constexpr const char* kTwoCsvFiles =
    "CSV\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xf0\x93\xf1\x82\xc2\x93\xaf\x8e\x9e\x82\xc9\x8a\x4a\x82\xb1\x82\xa4\x82"
    "\xc6\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81\x42";
// csvファイルが開けません。
constexpr const char* kCsvCannotOpen =
    "csv\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xaa\x8a\x4a\x82\xaf\x82\xdc\x82\xb9\x82\xf1\x81\x42";
// csvファイルを開いていません。
constexpr const char* kCsvNotOpen =
    "csv\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xf0\x8a\x4a\x82\xa2\x82\xc4\x82\xa2\x82\xdc\x82\xb9\x82\xf1\x81\x42";
// csvopenのモードはr、rc、w、wcのいずれかです。
constexpr const char* kCsvBadMode =
    "csvopen\x82\xcc\x83\x82\x81\x5b\x83\x68\x82\xcd" "r\x81\x41" "rc\x81\x41" "w\x81\x41"
    "wc\x82\xcc\x82\xa2\x82\xb8\x82\xea\x82\xa9\x82\xc5\x82\xb7\x81\x42";
// csvファイル名が長すぎます。
constexpr const char* kCsvNameTooLong =
    "csv\x83\x74\x83\x40\x83\x43\x83\x8b\x96\xbc\x82\xaa\x92\xb7\x82\xb7\x82\xac\x82\xdc\x82\xb7\x81\x42";

struct CsvMode {
  const char* name;
  uint8_t reading;
  uint8_t scrambled;
};
constexpr CsvMode kCsvModes[] = {{"r", 1, 0}, {"rc", 1, 1}, {"w", 0, 0}, {"wc", 0, 1}};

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
  csvTempName.assign(name);
  csvTempActive = 0;
  if (csvReading) {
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

int32_t CsvAtEnd() { return std::feof(csvFile) ? 1 : 0; }

void BeginCsvLine() {
  if (!csvFirstLine) PutBytes("\r\n");
  csvFirstLine = 0;
}

void WriteCsvText(std::string_view text) { PutBytes(text); }

void WriteCsvSeparator() { PutBytes(","); }
