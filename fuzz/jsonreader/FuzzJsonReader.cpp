// Feeds the same bytes to our request reader and to the JSON library's reader with the same settings and
// aborts when they differ: where the fast path accepts a text, its tree must be the library's (kind, value,
// member order, offsets, size); where it finds the text unfinished, the library must refuse it; and the
// whole reader must give the library's verdict and tree for every text. The input's lines are also read
// one after another by one reader, each into a fresh tree discarded after it, and each as the plug-in reads
// its requests.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

#include "selvane/codecs/JsonReader.h"
#include "tests/codecs/JsonTreeDifference.h"

namespace {

void Differ(const std::string& what) {
    std::fprintf(stderr, "readers differ: %s\n", what.c_str());
    std::abort();
}

bool LibraryReads(const char* begin, const char* end, Json::Value& root) {
    static const std::unique_ptr<Json::CharReader> library = JsonReader::MakeLibraryReader();
    try {
        return library->parse(begin, end, &root, nullptr);
    } catch (const std::exception&) {
        return false;
    }
}

// The fast path alone against the library on [begin, end).
void ComparePlain(const char* begin, const char* end) {
    Json::Value theirs;
    const bool accepted = LibraryReads(begin, end, theirs);
    Json::Value plain;
    const JsonReader::Verdict verdict = JsonReader::ReadPlain(begin, end, plain);
    if (verdict == JsonReader::Verdict::Unfinished && accepted) Differ("unfinished text the library reads");
    if (verdict != JsonReader::Verdict::Accepted) return;
    if (!accepted) Differ("plain text the library refuses");
    const std::string difference = JsonTreeDifference(plain, theirs);
    if (!difference.empty()) Differ("plain tree " + difference);
}

// A verdict and tree of the whole reader against the library on the text without its trailing line ends,
// which the reader drops; what is shorter than 2 bytes then the reader refuses.
void CompareRead(bool read, const Json::Value& root, const char* begin, const char* end) {
    while (end != begin && (end[-1] == '\r' || end[-1] == '\n')) --end;
    Json::Value theirs;
    const bool accepted = end - begin >= 2 && LibraryReads(begin, end, theirs);
    if (read != accepted) Differ("verdict");
    if (!read && !root.isNull()) Differ("a refused text left a tree");
    if (!read) return;
    const std::string difference = JsonTreeDifference(root, theirs);
    if (!difference.empty()) Differ("tree " + difference);
}

void Compare(JsonReader& reader, const char* begin, const char* end, Json::Value& root) {
    ComparePlain(begin, end);
    CompareRead(reader.Read(begin, static_cast<int>(end - begin), root), root, begin, end);
}

// As the plug-in reads a request line: its tree dropped once compared.
void CompareRequest(JsonReader& reader, const char* begin, const char* end) {
    Json::Value request;
    CompareRead(reader.ReadRequest(begin, static_cast<int>(end - begin), request), request, begin, end);
    reader.DropRequest(request);
}

}  // namespace

// The whole input as one text, then each of its lines in turn through one reader.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const char* begin = reinterpret_cast<const char*>(data);
    const char* end = begin + size;
    JsonReader reader;
    Json::Value root;
    Compare(reader, begin, end, root);
    for (const char* line = begin; line < end;) {
        const char* lineEnd = std::find(line, end, '\n');
        Json::Value tree;
        Compare(reader, line, lineEnd, tree);
        JsonReader::Discard(tree);
        CompareRequest(reader, line, lineEnd);
        line = lineEnd + 1;
    }
    return 0;
}
