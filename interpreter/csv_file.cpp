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

CsvFile csv;

namespace {

struct CsvMode {
  const char* name;
  uint8_t reading;
  uint8_t scrambled;
};
constexpr CsvMode kCsvModes[] = {{"r", 1, 0}, {"rc", 1, 1}, {"w", 0, 0}, {"wc", 0, 1}};

int NextByte() {
  int c = std::getc(csv.csvFile);
  if (c == EOF) return EOF;
  return csv.csvScrambled ? (c ^ engine_settings::kCsvScrambleKey) : c;
}

void PutBytes(std::string_view bytes) {
  for (char c : bytes) {
    unsigned char b = static_cast<unsigned char>(c);
    std::putc(csv.csvScrambled ? (b ^ engine_settings::kCsvScrambleKey) : b, csv.csvFile);
  }
}

}  // namespace

void OpenCsvFile(std::string_view name, std::string_view mode) {
  if (!csv.csvTempName.empty()) ReportError(kCaptionError, kTwoCsvFiles);
  if (name.size() > kMaxCsvNameLength) ReportError(kCaptionError, kCsvNameTooLong);
  const CsvMode* chosen = nullptr;
  for (const CsvMode& m : kCsvModes)
    if (mode == m.name) chosen = &m;
  // An unknown mode could open for writing a file meant to be read.
  if (chosen == nullptr) ReportError(kCaptionError, kCsvBadMode);
  csv.csvReading = chosen->reading;
  csv.csvScrambled = chosen->scrambled;
  csv.csvTempName.assign(name);
  csv.csvTempActive = 0;
  if (csv.csvReading) {
    if (!platform::FileExists(csv.csvTempName) && ExtractToTempFile(csv.csvTempName)) csv.csvTempActive = 1;
    csv.csvFile =
        csv.csvTempActive ? std::fopen(csv.csvTempName.c_str(), "rb") : platform::OpenFile(csv.csvTempName, "rb");
  } else {
    csv.csvFile = platform::OpenFile(csv.csvTempName, "wb");
    csv.csvFirstLine = 1;
  }
  if (csv.csvFile == nullptr) {
    if (csv.csvTempActive) RemoveTempCopy(csv.csvTempName);
    csv.csvTempName.clear();
    csv.csvTempActive = 0;
    ReportError(kCaptionError, kCsvCannotOpen);
  }
}

void CloseCsvFile() {
  if (csv.csvTempName.empty()) return;
  if (csv.csvFile != nullptr) std::fclose(csv.csvFile);
  csv.csvFile = nullptr;
  if (csv.csvTempActive) RemoveTempCopy(csv.csvTempName);
  csv.csvTempName.clear();
  csv.csvTempActive = 0;
}

void RequireCsvFile() {
  if (csv.csvTempName.empty() || csv.csvFile == nullptr) ReportError(kCaptionError, kCsvNotOpen);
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

int32_t CsvAtEnd() { return std::feof(csv.csvFile) ? 1 : 0; }

void BeginCsvLine() {
  if (!csv.csvFirstLine) PutBytes("\r\n");
  csv.csvFirstLine = 0;
}

void WriteCsvText(std::string_view text) { PutBytes(text); }

void WriteCsvSeparator() { PutBytes(","); }
