#pragma once
// Reader of request texts into value trees. A fast path reads the plain texts that clients send (objects,
// arrays, strings with the standard escapes, true, false, null, blanks) into the tree the JSON library
// builds of them; every other text is read by the library's own reader with the settings below, so that
// no quirk of the library is written again here. A reader object keeps its library reader, made at the
// first text it needs it for, and the texts of its last request tree; one thread uses it at a time (the
// plug-in module's, on the window thread).
#include <json/reader.h>
#include <json/value.h>

#include <cstddef>
#include <memory>
#include <string>

class JsonReader {
public:
    enum class Verdict {
        Accepted,    // the tree is the library's
        Unfinished,  // every token was plain, the text ended before its value: the library refuses it too
        NotPlain,    // a byte outside the plain subset: the library has to read the text
    };

    // Deepest nesting the library reads (the root counts as one level).
    static constexpr int kStackLimit = 1000;
    // Deepest nesting the fast path reads; deeper texts go to the library.
    static constexpr int kPlainDepth = 32;

    // Trailing CR and LF are dropped; less than 2 bytes left, an unparsable text or too deep nesting:
    // false, root null. Text after the first complete value is ignored. The tree owns all its strings. A
    // tree root held before is discarded first. Never throws.
    bool Read(const char* text, int len, Json::Value& root);

    // Read for the plug-in's requests, which makes fewer allocations: the member names and strings the fast
    // path reads are kept in the reader (each ended by a NUL) and the tree points at them, so that the tree
    // is neither copied nor kept: DropRequest drops it before the reader reads again or goes. root: null or
    // the reader's last request tree, which is dropped first.
    bool ReadRequest(const char* text, int len, Json::Value& root);
    // Zeroes the bytes of the request tree's texts, wherever they are; the tree is left fit only to be
    // dropped.
    void WipeRequest(Json::Value& root);
    // WipeRequest, then an empty (null) tree.
    void DropRequest(Json::Value& root);

    // The fast path alone over [begin, end), into a null root. Not Accepted: root holds part of a tree, to
    // be discarded. Throws only for lack of memory.
    static Verdict ReadPlain(const char* begin, const char* end, Json::Value& root);

    // Zeroes the bytes of every string and member name in the tree, which is left fit only to be emptied:
    // its objects' names no longer match their order. For trees whose texts are writable, as those of every
    // tree the readers build.
    static void Wipe(Json::Value& tree);
    // Wipe, then an empty (null) tree.
    static void Discard(Json::Value& tree);

    // The library's reader with the settings of the texts it reads here: comments allowed and not kept, any
    // root, nothing after the value checked, no trailing commas, duplicate keys allowed (the last wins),
    // stack limit 1000.
    static std::unique_ptr<Json::CharReader> MakeLibraryReader();

private:
    // Room for request texts kept from line to line; a longer line's is given back once dropped.
    static constexpr std::size_t kKeptTextsRoom = 64 * 1024;

    // Read without the line ends; texts: where the fast path keeps its texts, null for the tree to own
    // them. False leaves root to be discarded.
    bool ReadTrimmed(const char* text, int len, Json::Value& root, std::string* texts);
    bool ReadText(const char* begin, const char* end, Json::Value& root, std::string* texts);

    std::unique_ptr<Json::CharReader> m_library;
    std::string m_requestTexts;
    // The request tree holds texts of its own (the library read it, or a text held a NUL): they are wiped
    // in the tree.
    bool m_requestOwnsTexts = false;
};
