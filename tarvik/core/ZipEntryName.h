#pragma once
// Entry names and target paths of the zip layer. "\" and "/" are both separators in entry names.

#include <string>

// Relative, "/"-separated, at most 259 characters: drive prefixes, leading separators and every part up
// to a "/../" are removed until none is left.
std::wstring CleanZipEntryName(const std::wstring& name);

// True when path, taken lexically, lies below folder (or is folder itself when allowEqual).
bool IsPathInsideFolder(const std::string& path, const std::string& folder, bool allowEqual);
