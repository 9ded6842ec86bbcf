#pragma once
// Reader of one request text into a value tree. It builds the tree that the JSON library's reader with the
// settings of MakeLibraryReader builds and accepts and rejects the same texts, the library's odd corners
// included (comments, any root, text after the value ignored, leading zeros, "-" as 0, unpaired
// surrogates, a token after a comment taken as a member separator), without the library's lock and
// per-parse allocations. A text holding a number the library reads as a double is left to the library
// (Undecided), since matching its stream conversion is not worth the risk. Any thread; what threads share
// is the one copy of each member name the trees take (lock-free, freed when the module goes).
#include <json/reader.h>
#include <json/value.h>

#include <memory>

class JsonMemberIndex;

class JsonReader {
public:
    enum class Verdict { Accepted, Rejected, Undecided };

    // Deepest nesting the library reads (the root counts as one level).
    static constexpr int kStackLimit = 1000;

    // Accepted: root holds the tree. Rejected: the library rejects the text too; root holds part of a tree.
    // Undecided: root holds part of a tree, the caller asks the library. Never throws but for lack of memory.
    // A root that holds a tree already keeps the members and elements the text has again, so that texts of
    // one shape read one after another allocate no nodes. With copy (a writable copy of [begin, end)), a
    // string value is not copied but points into copy, where it is ended by a NUL: the tree, and every copy
    // of its values, is then valid only while copy is unchanged; a text holding a string with a NUL byte is
    // then left to the library, so that every string of an accepted tree lies in copy. With copy and index,
    // the index lists the tree's objects and members (complete only for an accepted text).
    static Verdict Parse(const char* begin, const char* end, Json::Value& root, char* copy = nullptr,
                         JsonMemberIndex* index = nullptr);

    // The library's reader with the settings Parse follows: comments allowed and not kept, any root, nothing
    // after the value checked, no trailing commas, duplicate keys allowed (the last wins), stack limit 1000.
    static std::unique_ptr<Json::CharReader> MakeLibraryReader();
};
