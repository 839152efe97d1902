// Temporary copies of archive members in the engine's private temporary
// folder: created exclusively under names that never collide.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

// The text after the last '\\' or '/' (all of it when there is none).
std::string_view FileNamePart(std::string_view path);

// "", "." and ".." would name the folder itself: such members are not
// extractable.
bool IsExtractableFileName(std::string_view fileName);

// Creates a new file for writing ("wb", never an existing file or link) in
// `folder` (a host path ending in '/'): under `fileName` when that is free,
// else as "stem~2.ext", "stem~3.ext" ... so players using a copy of the same
// name keep theirs. Null when the name is not extractable or no name is
// free; `hostPath` gets the path of the file made.
FILE* CreateTempCopy(const std::string& folder, std::string_view fileName, std::string* hostPath);

// A fresh, empty sub-folder of `folder` for a plug-in that writes a member
// under its own name; its path ends in '/'. Empty when none can be made.
std::string CreateTempSubfolder(const std::string& folder);

// Removes such a sub-folder with whatever it holds.
void RemoveTempSubfolder(const std::string& subfolder);

// Moves `written` into `folder` under a free name as CreateTempCopy chooses
// it; false (and `written` left alone) when it cannot.
bool AdoptTempCopy(const std::string& written, const std::string& folder, std::string_view fileName,
                   std::string* hostPath);

// Deletes a copy made here (failures ignored).
void RemoveTempCopy(const std::string& hostPath);
