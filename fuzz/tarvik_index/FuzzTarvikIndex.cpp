// Feeds arbitrary bytes to the index reader as an index file, then filters the entries it kept.
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "tarvik/core/HistDataExrIndex.h"
#include "tarvik/core/HistDataExrRecord.h"
#include "tarvik/core/HistDataKLIndex.h"
#include "tarvik/core/HistDataKLRecord.h"
#include "tarvik/core/HistSettings.h"

namespace {

// Opened once at start-up and kept open for the whole run, because g_indexPath names this very
// descriptor.
int g_indexFd = -1;
std::wstring g_indexPath;

// Widens char by char with no decoding, which is enough for the ASCII paths built here.
std::wstring ToWide(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A private data folder and settings that want every market and type token the filter knows.
    char folder[] = "/tmp/fuzz-tarvik-index-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        abort();
    }
    const std::string root = folder;
    setenv("XDG_DATA_HOME", root.c_str(), 1);
    const std::string programDir = root + "/prog/";
    // Creates prog and plugin in one go, since the ofstream below makes no folders.
    if (system(("mkdir -p " + programDir + "plugin").c_str()) != 0) {
        abort();
    }
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the program folder is announced.
    std::ofstream(programDir + "plugin/vkplugin.ini", std::ios::binary)
        << "[pluginhost]\r\ndownload_kline_type=day|week|month|min1|min5\r\ndownload_market=hk|us|cn|h|u\r\n";
    SetHistProgramDirForTest(ToWide(programDir));

    // The index lives in memory, and the /proc/self/fd path lets a reader that wants a file name
    // open it.
    g_indexFd = memfd_create("index", 0);
    if (g_indexFd < 0) {
        abort();
    }
    g_indexPath = ToWide("/proc/self/fd/" + std::to_string(g_indexFd));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Cutting to zero first drops the bytes of a longer earlier input. A short write aborts,
    // because the readers would otherwise see a different input from the one reported.
    if (ftruncate(g_indexFd, 0) != 0 || pwrite(g_indexFd, data, size, 0) != static_cast<ssize_t>(size)) {
        abort();
    }
    static CHistDataKLRecord klRecord;
    static CHistDataExrRecord exrRecord;
    const HistDataMetaItem* items = nullptr;
    int count = 0;

    CHistDataKLIndex klIndex;
    if (klIndex.LoadIndexFile(g_indexPath.c_str())) {
        klIndex.GetMetaList(items, count);
        klIndex.FilterDownloadList(&klRecord, items, count);
    }
    CHistDataExrIndex exrIndex;
    if (exrIndex.LoadIndexFile(g_indexPath.c_str())) {
        exrIndex.FilterDownloadList(&exrRecord, items, count);
    }
    return 0;
}
