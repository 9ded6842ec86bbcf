// Feeds arbitrary bytes to both data-file readers as one data file.

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tarvik/core/HistDataFileParse.h"
#include "tarvik/core/HistDataPaths.h"
#include "tarvik/core/HistSettings.h"

namespace {

// Set once by LLVMFuzzerInitialize and then reused, so each input overwrites the same file.
std::string g_inputPath;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // mkdtemp writes the final name into this buffer, so it has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/fuzz-tarvik-datafile-XXXXXX";
    const char* root = mkdtemp(pattern);
    if (!root) std::abort();
    const std::string base(root);
    setenv("XDG_DATA_HOME", base.c_str(), 1);
    SetHistProgramDirForTest(std::wstring(base.begin(), base.end()) +
                             L"/");  // no settings file: default data folder
    g_inputPath = base + "/input.dat";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Mode "wb" truncates, so a short input is not followed by the tail of a longer earlier one.
    FILE* file = std::fopen(g_inputPath.c_str(), "wb");
    if (!file) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    std::vector<KLineDbBatch> klBatches;
    ParseKLDataFile(g_inputPath.c_str(), klBatches, nullptr);
    for (const KLineDbBatch& batch : klBatches) {
        for (const KLineStockData& stock : batch.stocks) {
            // Starting at 1 leaves out empty and single-row stocks. Equal keys abort as well: 5, 7
            // passes, but 5, 5 does not.
            for (size_t i = 1; i < stock.rows.size(); ++i) {
                if (stock.rows[i - 1].time_key >= stock.rows[i].time_key)
                    std::abort();  // rows must stay strictly ordered by time_key
            }
        }
    }
    // The second reader gets the same unchanged file, whatever the first one made of it.
    std::vector<ExRightDbBatch> exrBatches;
    ParseExrDataFile(g_inputPath.c_str(), exrBatches, nullptr);
    return 0;
}
