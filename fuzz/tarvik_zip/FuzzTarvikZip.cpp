// Any bytes as a zip archive: open, list and extract every entry into a scratch folder, the way the
// stock-file loader names its targets (folder + entry name + ".dat"). An extraction that succeeds outside
// the folder is a finding.

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/Utf8.h"
#include "tarvik/core/ZipArchive.h"
#include "tarvik/core/ZipEntryName.h"

namespace {

// Bounds the work of one input: an archive that lists 1000 entries has only its first 64
// extracted.
constexpr int kMaxEntries = 64;

std::string g_scratch;

// Runs at exit, so it uses the overload that reports through an error code and does not throw.
void RemoveScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(g_scratch, ignored);
}

// Creates the folder on first use and returns the same one afterwards. If mkdtemp fails the string
// stays empty, which the caller must check, and the next call tries again. The exit handler is
// registered only on success, hence once.
const std::string& ScratchFolder() {
    if (g_scratch.empty()) {
        char pattern[] = "/tmp/fuzz_tarvik_zip_XXXXXX";
        if (mkdtemp(pattern)) {
            g_scratch = std::string(pattern) + "/";
            std::atexit(RemoveScratchFolder);
        }
    }
    return g_scratch;
}

std::wstring Wide(const std::string& text) {
    std::wstring wide = Utf8ToWide(text.c_str());
    return wide;
}

void ExtractAll(ZipArchiveHandle* handle, const std::string& outFolder) {
    // Index -1 asks about the archive as a whole, and the loop below takes count.index as the
    // number of entries.
    ZipEntryInfo count;
    if (GetZipEntry(handle, -1, &count) != ZIP_OK) return;
    for (int index = 0; index < count.index && index < kMaxEntries; ++index) {
        ZipEntryInfo entry;
        // One unreadable entry does not end the run; the later ones are still tried.
        if (GetZipEntry(handle, index, &entry) != ZIP_OK) continue;
        std::string name = WideToUtf8(entry.name);
        const std::string target = outFolder + name + ".dat";
        // Both conditions are needed: an entry that leads outside but is refused by the extractor
        // is a correct outcome.
        if (ExtractZipEntry(handle, index, Wide(target)) == ZIP_OK &&
            !IsPathInsideFolder(target, outFolder, true))
            abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& scratch = ScratchFolder();
    if (scratch.empty()) return 0;
    const std::string archive = scratch + "input.zip";
    const std::string outFolder = scratch + "out/";
    if (FILE* file = std::fopen(archive.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    std::filesystem::create_directories(outFolder);
    if (ZipArchiveHandle* handle = OpenZipArchive(Wide(archive))) {
        ExtractAll(handle, outFolder);
        CloseZipArchive(handle);
    }
    // Clearing the output and the archive gives the next input an empty folder, so results do not
    // depend on earlier inputs.
    std::error_code ignored;
    std::filesystem::remove_all(outFolder, ignored);
    std::filesystem::remove(archive, ignored);
    return 0;
}
