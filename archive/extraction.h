// Copying a data file out of the archives into the temporary folder for
// players that need a real file: the engine's archives, then the `arc` rows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int kMaxExtractorRows = 50;

// The `arc` command logic: appends the row; with 50 rows already present
// ends the run with "SPI設定が多すぎます。".
void AddExtractorRow(std::string_view row);
void ClearExtractorRows();

// The DLL file name served by the built-in reader of plain archives.
inline constexpr const char* kPlainArchiveReaderName = "pakfetch.dll";

// 1 when the file was copied whole into tempDirPath; `path` then names the
// copy (a host path). 0 when neither the archives nor an `arc` row hold it,
// and also when the copy cannot be made whole (a member whose stored bytes
// the archive does not hold; a write or close that fails, as in a full
// temporary folder): any partial copy is removed, `path` is unchanged and
// the caller takes its failed-load path. An engine archive or copy that
// cannot be opened, and SPB members, end the run with "%sが開けませんでした。".
// The caller deletes the copy when done (RemoveTempCopy).
int ExtractToTempFile(std::string& path);

// The built-in reader: 1 when the member was copied into `folder` (a host
// path ending in '/'; `written` gets the copy's path), 0 when the archive
// cannot be opened, does not hold the name or the copy cannot be made (one
// whose write fails is removed), -1 when its directory is cut short.
int ExtractFromPlainArchive(std::string_view archive, std::string_view name, const std::string& folder,
                            std::string* written);
