// Feeds the same bytes to our request reader and to the JSON library's reader with the same settings and
// aborts when their verdicts differ or, for an accepted text, their trees differ in kind, value (doubles
// bit for bit), member order, offsets or size. A text our reader leaves undecided is not compared.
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::unique_ptr<Json::CharReader> library = JsonReader::MakeLibraryReader();
    const char* begin = reinterpret_cast<const char*>(data);
    const char* end = begin + size;
    Json::Value ours;
    const JsonReader::Verdict verdict = JsonReader::Parse(begin, end, ours);
    if (verdict == JsonReader::Verdict::Undecided) return 0;
    Json::Value theirs;
    bool accepted = false;
    try {
        accepted = library->parse(begin, end, &theirs, nullptr);
    } catch (const std::exception&) {
        accepted = false;
    }
    if (accepted != (verdict == JsonReader::Verdict::Accepted)) Differ("verdict");
    if (!accepted) return 0;
    const std::string difference = JsonTreeDifference(ours, theirs);
    if (!difference.empty()) Differ(difference);
    return 0;
}
