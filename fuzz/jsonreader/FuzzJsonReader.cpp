// Feeds the same bytes to our request reader and to the JSON library's reader with the same settings and
// aborts when their verdicts differ or, for an accepted text, their trees differ in kind, value (doubles
// bit for bit), member order, offsets or size. A text our reader leaves undecided is not compared. The
// input's lines are also read one after another into one kept tree, which must match each line's tree, and
// whose listing of members, where it is complete, must find what the library finds in the tree.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "selvane/codecs/JsonMemberIndex.h"
#include "selvane/codecs/JsonReader.h"
#include "tests/codecs/JsonTreeDifference.h"
#include "tests/codecs/JsonTreeObjects.h"

namespace {

void Differ(const std::string& what) {
    std::fprintf(stderr, "readers differ: %s\n", what.c_str());
    std::abort();
}

// Every object of the tree asked for every name the tree holds, through the listing and of the library.
void CompareListing(const Json::Value& root, const JsonMemberIndex& index) {
    if (!index.Complete()) return;
    std::vector<const Json::Value*> objects;
    CollectJsonObjects(root, objects);
    std::vector<std::string> names;
    for (const Json::Value* object : objects)
        for (const std::string& name : object->getMemberNames()) names.push_back(name);
    const JsonMemberIndex::Scope scope(index);
    for (const Json::Value* object : objects) {
        for (const std::string& name : names) {
            if (name.empty()) continue;
            const JsonMemberIndex::Answer answer = JsonMemberIndex::Find(*object, name.data(), name.size());
            if (!answer.listed) Differ("an object of a complete listing is not listed");
            if (answer.member != object->find(name.data(), name.data() + name.size()))
                Differ("listed member");
        }
    }
}

// Both readers' verdict and tree for one text; false when ours leaves it to the library.
bool Compare(const char* begin, const char* end, Json::Value& ours, char* copy, JsonMemberIndex* index) {
    static const std::unique_ptr<Json::CharReader> library = JsonReader::MakeLibraryReader();
    const JsonReader::Verdict verdict = JsonReader::Parse(begin, end, ours, copy, index);
    if (verdict == JsonReader::Verdict::Undecided) return false;
    Json::Value theirs;
    bool accepted = false;
    try {
        accepted = library->parse(begin, end, &theirs, nullptr);
    } catch (const std::exception&) {
        accepted = false;
    }
    if (accepted != (verdict == JsonReader::Verdict::Accepted)) Differ("verdict");
    if (!accepted) return true;
    const std::string difference = JsonTreeDifference(ours, theirs);
    if (!difference.empty()) Differ(difference);
    if (index != nullptr) CompareListing(ours, *index);
    return true;
}

}  // namespace

// The whole input as one text, then each of its lines in turn into one kept tree whose strings point into
// a copy of the line, as the plug-in reads its requests.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const char* begin = reinterpret_cast<const char*>(data);
    const char* end = begin + size;
    Json::Value whole;
    Compare(begin, end, whole, nullptr, nullptr);
    Json::Value kept;
    std::string copy;
    JsonMemberIndex index;
    for (const char* line = begin; line < end;) {
        const char* lineEnd = std::find(line, end, '\n');
        copy.assign(line, lineEnd);
        if (!Compare(line, lineEnd, kept, copy.data(), &index)) kept = Json::Value();
        line = lineEnd + 1;
    }
    return 0;
}
