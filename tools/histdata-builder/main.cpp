// histdata-builder: writes a sample history-data set into a folder for the fixture server.
//   histdata-builder --out DIR [--base-url URL] [--seed N] [--update-time TEXT] [--bars N] [--wrap ZIP --date
//   YYYYMMDD]

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/histdata-builder/SampleDataSet.h"

namespace {

struct CliOptions {
    std::string out;
    std::string baseUrl = "http://127.0.0.1:8080";
    std::string wrap;
    std::string date = "20261215";
    histbuild::SampleOptions sample;
};

int Usage() {
    std::fprintf(
        stderr,
        "usage: histdata-builder --out DIR [--base-url URL] [--seed N] [--update-time TEXT] [--bars N]\n"
        "                        [--wrap ZIP [--date YYYYMMDD]]\n"
        "Writes DIR/data_index, DIR/exright_index and DIR/files/<name>.zip; --wrap also writes an\n"
        "import package holding both index files and every stock file.\n");
    return 2;
}

bool ParseArgs(int argc, char** argv, CliOptions& options) {
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (i + 1 >= argc) return false;
        const char* value = argv[++i];
        if (std::strcmp(arg, "--out") == 0)
            options.out = value;
        else if (std::strcmp(arg, "--base-url") == 0)
            options.baseUrl = value;
        else if (std::strcmp(arg, "--seed") == 0)
            options.sample.seed = static_cast<uint32_t>(std::strtoul(value, nullptr, 10));
        else if (std::strcmp(arg, "--update-time") == 0)
            options.sample.updateTime = value;
        else if (std::strcmp(arg, "--bars") == 0)
            options.sample.barsPerFile = std::atoi(value);
        else if (std::strcmp(arg, "--wrap") == 0)
            options.wrap = value;
        else if (std::strcmp(arg, "--date") == 0)
            options.date = value;
        else
            return false;
    }
    return !options.out.empty() && options.sample.barsPerFile > 0;
}

}  // namespace

int main(int argc, char** argv) {
    CliOptions options;
    if (!ParseArgs(argc, argv, options)) return Usage();
    while (!options.baseUrl.empty() && options.baseUrl.back() == '/') options.baseUrl.pop_back();
    const histbuild::CDataSet dataSet = histbuild::MakeSampleDataSet(options.sample);
    std::string error;
    if (!dataSet.Write(options.out, options.baseUrl, error) ||
        (!options.wrap.empty() &&
         !dataSet.WriteWrapPackage(options.wrap, options.date, options.baseUrl, error))) {
        std::fprintf(stderr, "histdata-builder: %s\n", error.c_str());
        return 1;
    }
    std::printf("wrote %zu K-line and %zu ex-right stock files to %s\n", dataSet.KLinePackages().size(),
                dataSet.ExRightPackages().size(), options.out.c_str());
    return 0;
}
