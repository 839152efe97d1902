// Exclusive creation of temporary copies: "x" mode (O_CREAT|O_EXCL, which
// also refuses a link planted under the name) with numbered alternatives.
#include "archive/temp_copy.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace {

// Bounds every name search here: CreateTempCopy and AdoptTempCopy try candidates 1 to 1000, and
// CreateTempSubfolder tries 1000 counter values.
constexpr int kMaxNameAttempts = 1000;

// Attempt 1 is the name as given; later attempts put "~N" before the last dot, so "back.jpg" at
// attempt 3 becomes "back~3.jpg", while a name with no dot or only a leading dot gets it at the
// end (".cfg" becomes ".cfg~2").
std::string CandidateName(std::string_view fileName, int attempt) {
  if (attempt == 1) return std::string(fileName);
  size_t dot = fileName.rfind('.');
  if (dot == 0 || dot == std::string_view::npos) dot = fileName.size();
  std::string name(fileName.substr(0, dot));
  name += '~';
  name += std::to_string(attempt);
  name += fileName.substr(dot);
  return name;
}

// Persists across calls, so each new sub-folder continues the numbering where the last call
// stopped.
int subfolderCounter = 0;

}  // namespace

std::string_view FileNamePart(std::string_view path) {
  size_t slash = path.find_last_of("\\/");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool IsExtractableFileName(std::string_view fileName) {
  return !fileName.empty() && fileName != "." && fileName != "..";
}

FILE* CreateTempCopy(const std::string& folder, std::string_view fileName, std::string* hostPath) {
  if (!IsExtractableFileName(fileName) || folder.empty()) return nullptr;
  for (int attempt = 1; attempt <= kMaxNameAttempts; ++attempt) {
    std::string path = folder + CandidateName(fileName, attempt);
    // Cleared so that a stale EEXIST from an earlier attempt cannot send a failure that sets no
    // errno on to the next name.
    errno = 0;
    if (FILE* file = std::fopen(path.c_str(), "wbx")) {
      *hostPath = std::move(path);
      return file;
    }
    // Only a taken name moves on to the next candidate; any other failure, such as a missing
    // folder, ends the search.
    if (errno != EEXIST) return nullptr;
  }
  return nullptr;
}

std::string CreateTempSubfolder(const std::string& folder) {
  for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
    std::string path = folder + "x" + std::to_string(++subfolderCounter) + ".d";
    std::error_code error;
    // Returns false with no error when the folder already exists, which tries the next number; any
    // error ends the search.
    if (std::filesystem::create_directory(path, error)) return path + "/";
    if (error) return {};
  }
  return {};
}

void RemoveTempSubfolder(const std::string& subfolder) {
  std::error_code ignored;
  std::filesystem::remove_all(subfolder, ignored);
}

bool AdoptTempCopy(const std::string& written, const std::string& folder, std::string_view fileName,
                   std::string* hostPath) {
  if (!IsExtractableFileName(fileName)) return false;
  for (int attempt = 1; attempt <= kMaxNameAttempts; ++attempt) {
    std::string path = folder + CandidateName(fileName, attempt);
    std::error_code error;
    // A hard link fails on an existing name, so nothing is ever replaced.
    std::filesystem::create_hard_link(written, path, error);
    if (!error) {
      // The written name is removed only once the link exists; if that removal fails, the copy
      // still counts as adopted and both names remain.
      std::filesystem::remove(written, error);
      *hostPath = std::move(path);
      return true;
    }
    // Any error other than a taken name returns false with `written` untouched.
    if (error != std::errc::file_exists) return false;
  }
  return false;
}

void RemoveTempCopy(const std::string& hostPath) {
  std::error_code ignored;
  std::filesystem::remove(hostPath, ignored);
}
