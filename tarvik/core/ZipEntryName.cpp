/*
 * Makes entry names relative by text rules and tests whether a target path stays below a folder.
 * Both work on the text alone, so nothing has to exist on disk.
 */
#include "tarvik/core/ZipEntryName.h"

#include <algorithm>
#include <filesystem>

#include "tarvik/core/ZipTypes.h"

namespace {

bool IsSeparator(wchar_t c) {
    return c == L'/';
}

// One cleaning rule applied; false when none applies.
bool ApplyOneRule(std::wstring& name) {
    if (name.size() >= 2 && name[1] == L':') {
        name.erase(0, 2);
        return true;
    }
    if (!name.empty() && IsSeparator(name[0])) {
        name.erase(0, 1);
        return true;
    }
    const size_t climb = name.find(L"/../");
    if (climb != std::wstring::npos) {
        // Everything before the climb goes as well: "a/b/../c" becomes "c", not "a/c".
        name.erase(0, climb + 4);
        return true;
    }
    if (name.size() >= 3 && name.compare(0, 2, L"..") == 0 && IsSeparator(name[2])) {
        // Leaves the separator for the next pass: "../x" becomes "/x", then "x".
        name.erase(0, 2);
        return true;
    }
    return false;
}

}  // namespace

std::wstring CleanZipEntryName(const std::wstring& name) {
    std::wstring cleaned = name;
    std::replace(cleaned.begin(), cleaned.end(), L'\\', L'/');
    // One removal can expose another: "/C:/x" becomes "C:/x", "/x" and finally "x".
    while (ApplyOneRule(cleaned)) {
    }
    if (cleaned.size() > static_cast<size_t>(kZipNameChars)) cleaned.resize(kZipNameChars);
    return cleaned;
}

bool IsPathInsideFolder(const std::string& path, const std::string& folder, bool allowEqual) {
    namespace fs = std::filesystem;
    const fs::path normalPath = fs::path(path).lexically_normal();
    const fs::path normalFolder = fs::path(folder).lexically_normal();
    auto pathIt = normalPath.begin();
    for (auto folderIt = normalFolder.begin(); folderIt != normalFolder.end(); ++folderIt) {
        if (folderIt->empty()) continue;  // the trailing separator of a folder
        // Whole parts are compared, so "/r2/x" does not count as inside "/r".
        if (pathIt == normalPath.end() || *pathIt != *folderIt) return false;
        ++pathIt;
    }
    const bool hasMore = pathIt != normalPath.end() && !pathIt->empty();
    return hasMore || allowEqual;
}
