// The files of the two name logs ("Ombrflog.dat", "Ombrllog.dat"): a count
// line, then each name quoted and scrambled with the log key.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "interpreter/string_log.h"

struct NameLogFiles {
  std::string fileLogFile = "Ombrflog.dat";
  std::string labelLogFile = "Ombrllog.dat";
  int32_t labelLogOn = 0;  // the file log's flag is fileLogOn (image loader)
};

// The file's bytes for the log's names.
std::string EncodeStringLog(const StringLog& log);
// Fills the log from such bytes: at most 10,000 names, up to the first entry
// that does not follow the format; the count is the names read.
void DecodeStringLog(std::string_view bytes, StringLog& log);

// A missing file keeps the log as it is.
void LoadStringLog(StringLog& log, const std::string& path);
// A failed write keeps the old file.
void WriteStringLogFile(const StringLog& log, const std::string& path);

// `savedir`: the folder (one trailing '\' removed) becomes the save folder,
// both logs point into it and are emptied.
void SetSaveFolder(std::string_view folder);
// After the define block: the logs the script asked for, from their files.
void LoadNameLogs();
