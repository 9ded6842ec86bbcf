// histdata-builder: writes a sample history-data set into a folder for the fixture server.
//   histdata-builder --out DIR [--base-url URL] [--seed N] [--update-time TEXT] [--bars N] [--wrap ZIP --date
//   YYYYMMDD]

#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/ProgramUsage.h"
#include "tools/histdata-builder/SampleDataSet.h"

namespace {

// Values that the command line does not give keep these defaults. An empty wrap means that no
// import package is written, and an empty out is refused by ParseArgs.
struct CliOptions {
    std::string out;
    std::string baseUrl = "http://127.0.0.1:8080";
    std::string wrap;
    std::string date = "20261215";
    histbuild::SampleOptions sample;
    bool help = false;
};

constexpr const char* kUsage =
    "usage: histdata-builder --out DIR [--base-url URL] [--seed N] [--update-time TEXT] [--bars N]\n"
    "                        [--wrap ZIP [--date YYYYMMDD]] [--help]\n";

// The defaults named in this text are typed in by hand; they have to change together with those in
// CliOptions and SampleOptions.
constexpr const char* kAbout =
    "Writes DIR/data_index, DIR/exright_index and DIR/files/<name>.zip; --wrap also writes an\n"
    "import package holding both index files and every stock file.\n"
    "  --out DIR          the folder to write (needed)\n"
    "  --base-url URL     the server address the index files name (default http://127.0.0.1:8080)\n"
    "  --seed N           seed of the sample data (default 1)\n"
    "  --update-time TEXT the update time the index files give (default 20261215080000)\n"
    "  --bars N           bars per stock file, at least 1 (default 20)\n"
    "  --wrap ZIP         also write the import package ZIP\n"
    "  --date YYYYMMDD    the date of the import package (default 20261215)\n"
    "  --help             this text\n";

// Each row holds the option's name, a description of its value and a function that stores the
// value and returns whether it is usable. The value is stored even when the function returns
// false.
const ValueOption<CliOptions> kOptions[] = {
    {"--out", "a folder",
     [](CliOptions& options, const std::string& value) {
         options.out = value;
         return !value.empty();
     }},
    {"--base-url", "a URL",
     [](CliOptions& options, const std::string& value) {
         // main strips trailing slashes later, because BuildPackages adds "/files/" itself and the
         // address would otherwise hold a double slash.
         options.baseUrl = value;
         return true;
     }},
    {"--seed", "a whole number",
     [](CliOptions& options, const std::string& value) {
         options.sample.seed = static_cast<uint32_t>(std::strtoul(value.c_str(), nullptr, 10));
         return true;
     }},
    {"--update-time", "a text",
     [](CliOptions& options, const std::string& value) {
         options.sample.updateTime = value;
         return true;
     }},
    {"--bars", "a whole number of at least 1",
     [](CliOptions& options, const std::string& value) {
         // atoi gives 0 for text without a leading number, so such text fails the check below just
         // as 0 and negative counts do.
         options.sample.barsPerFile = std::atoi(value.c_str());
         return options.sample.barsPerFile > 0;
     }},
    {"--wrap", "a file name",
     [](CliOptions& options, const std::string& value) {
         options.wrap = value;
         return true;
     }},
    {"--date", "YYYYMMDD",
     [](CliOptions& options, const std::string& value) {
         // Used only in the names of the two index entries of the import package, such as
         // "kl_index_20261215.dat".
         options.date = value;
         return true;
     }},
};

// Empty when the command line is usable, else why not.
std::string ParseArgs(int argc, char** argv, CliOptions& options) {
    const std::string refusal = ReadValueOptions(argc, argv, kOptions, options);
    // Help comes before the check for --out, so that --help works on its own.
    if (!refusal.empty() || options.help) return refusal;
    return options.out.empty() ? "--out DIR is needed" : "";
}

}  // namespace

int main(int argc, char** argv) {
    CliOptions options;
    const std::string refusal = ParseArgs(argc, argv, options);
    if (!refusal.empty()) return RefuseCommandLine("histdata-builder", refusal, kUsage);
    if (options.help) return PrintHelp(std::string(kUsage) + kAbout);
    while (!options.baseUrl.empty() && options.baseUrl.back() == '/') options.baseUrl.pop_back();
    // Folder and import package are both made from this one data set. Its zips are built anew for
    // each, and the fixed entry date keeps their bytes, and so their checksums, the same in both.
    const histbuild::CDataSet dataSet = histbuild::MakeSampleDataSet(options.sample);
    std::string error;
    // The folder is written first, and Write creates it when needed, so --wrap may name a file
    // inside it. If Write fails, the import package is not tried and error holds the reason from
    // Write.
    if (!dataSet.Write(options.out, options.baseUrl, error) ||
        (!options.wrap.empty() &&
         !dataSet.WriteWrapPackage(options.wrap, options.date, options.baseUrl, error))) {
        std::fprintf(stderr, "histdata-builder: %s\n", error.c_str());
        return 1;
    }
    // The built-in tables give 3 stocks with 2 K-line types, so this reports 6 K-line and 3
    // ex-right files.
    std::printf("wrote %zu K-line and %zu ex-right stock files to %s\n", dataSet.KLinePackages().size(),
                dataSet.ExRightPackages().size(), options.out.c_str());
    return 0;
}
