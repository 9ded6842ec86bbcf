/*
 * Decides whether a file on disk is the one its index entry describes, with the cheap tests first:
 * a regular file, then the length, then the digest, which needs the whole content.
 */
#include "tarvik/core/CheckDownloadedFile.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cwctype>

#include "tarvik/core/HistTextUtil.h"
#include "tarvik/core/MD5.h"

namespace {

std::wstring ToLower(std::wstring text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](wchar_t c) { return static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c))); });
    return text;
}

// Length by seeking to the end, as a reader of the open file sees it; -1 when it cannot be read.
int64_t OpenedFileLength(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return -1;
    int64_t length = -1;
    if (fseeko(file, 0, SEEK_END) == 0) length = static_cast<int64_t>(ftello(file));
    std::fclose(file);
    return length;
}

}  // namespace

bool CheckDownloadedFile(int64_t fileSize, const std::wstring& checkCode, const std::wstring& path) {
    const std::string narrow = HistPathToNarrow(path);
    struct stat info {};
    if (stat(narrow.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    const int64_t length = OpenedFileLength(narrow);
    // The negative test stands on its own, since a fileSize of -1 would otherwise equal the
    // failure value.
    if (length < 0 || length != fileSize) return false;
    CMD5 md5;
    const std::wstring digest = md5.DigestFile(path);
    // An empty digest is refused before comparing, or it would match an empty check code.
    return !digest.empty() && ToLower(digest) == ToLower(checkCode);
}
