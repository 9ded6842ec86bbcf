// vorn-protocol-doc: writes the protocol reference (docs/protocols.md) from the codecs' field tables and the
// hand-written meanings, or checks that the reference on disk is what it would write.
//   vorn-protocol-doc MEANINGS OUTPUT          write the reference
//   vorn-protocol-doc --check MEANINGS DOC     exit 1 when DOC differs from it
//   vorn-protocol-doc --help                   the usage
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "common/ProgramUsage.h"
#include "tools/protocol-doc/CodeFacts.h"
#include "tools/protocol-doc/MeaningsFile.h"
#include "tools/protocol-doc/ReferenceWriter.h"

namespace {

// Both modes run the same steps: check the arguments, read and parse the meanings, then build the
// whole reference in memory. One list gathers the problems of parsing and writing, and the output
// path is touched only when that list is empty. The check mode then compares the result with the
// file on disk, while the other mode overwrites it. Failures on the way to the result go to stderr
// and exit with 1.
constexpr const char* kProgram = "vorn-protocol-doc";
constexpr std::string_view kCheck = "--check";
constexpr std::string_view kRegenerate =
    "run `cmake --build --preset dev --target protocol-doc` (or any preset) and commit the result";

// Binary mode keeps line endings as they are on disk, so the check compares the same bytes the
// write mode puts out.
bool ReadFile(const std::string& path, std::string& text) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
}

// The 1-based number of the first line where the two texts differ.
std::size_t FirstDifferentLine(const std::string& a, const std::string& b) {
    std::size_t line = 1;
    // Stops at the first unequal byte or at the end of the shorter text: "a\nb" against "a\nc"
    // gives 2, and "a\n" against "a" gives 1.
    for (std::size_t i = 0; i < a.size() && i < b.size() && a[i] == b[i]; ++i)
        if (a[i] == '\n') ++line;
    return line;
}

constexpr const char* kUsage =
    "usage: vorn-protocol-doc MEANINGS OUTPUT\n"
    "       vorn-protocol-doc --check MEANINGS DOC\n"
    "       vorn-protocol-doc --help\n";

constexpr const char* kAbout =
    "Writes the protocol reference OUTPUT from the codecs' field tables and the meanings file MEANINGS;\n"
    "--check writes nothing and exits 1 when DOC differs from what it would write.\n";

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const bool check = !args.empty() && args[0] == kCheck;
    // Only a leading --check is skipped, so anywhere else it is refused as unknown. A lone "-"
    // passes as a path. Options are looked at before the arguments are counted, so --help works
    // without any paths.
    for (std::size_t i = check ? 1 : 0; i < args.size(); ++i) {
        if (IsHelpOption(args[i])) return PrintHelp(std::string(kUsage) + kAbout);
        if (args[i].size() > 1 && args[i][0] == '-') {
            return RefuseCommandLine(kProgram, "unknown option " + args[i], kUsage);
        }
    }
    if (args.size() != (check ? 3u : 2u)) {
        return RefuseCommandLine(
            kProgram, check ? "--check needs MEANINGS and DOC" : "needs MEANINGS and OUTPUT", kUsage);
    }
    const std::string& meaningsPath = args[check ? 1 : 0];
    const std::string& docPath = args[check ? 2 : 1];

    std::string meaningsText;
    if (!ReadFile(meaningsPath, meaningsText)) {
        std::cerr << meaningsPath << ": cannot be read\n";
        return 1;
    }
    std::vector<std::string> problems;
    const Meanings meanings = ParseMeanings(meaningsText, problems);
    const std::string reference = WriteReference(meanings, ReadCodeFacts(), problems);
    // Problems from either step stop both modes here, before an existing document is truncated.
    if (!problems.empty()) {
        for (const std::string& problem : problems) std::cerr << meaningsPath << ": " << problem << '\n';
        std::cerr << problems.size() << " problems; " << docPath << " is not written\n";
        return 1;
    }
    if (check) {
        std::string onDisk;
        if (!ReadFile(docPath, onDisk)) {
            std::cerr << docPath << " cannot be read; " << kRegenerate << '\n';
            return 1;
        }
        if (onDisk == reference) return 0;
        std::cerr << docPath << " is out of date (from line " << FirstDifferentLine(onDisk, reference)
                  << "); " << kRegenerate << '\n';
        return 1;
    }
    std::ofstream out(docPath, std::ios::binary | std::ios::trunc);
    out << reference;
    // Closing flushes the buffered text first, so the test below also catches a write that fails
    // only at the flush.
    out.close();
    if (!out) {
        std::cerr << docPath << ": cannot be written\n";
        return 1;
    }
    return 0;
}
