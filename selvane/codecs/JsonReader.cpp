#include "selvane/codecs/JsonReader.h"

#include <string.h>

#include <cstddef>
#include <cstring>
#include <exception>
#include <string>

#include "common/Utf8.h"

namespace {

using Verdict = JsonReader::Verdict;

// The library refuses longer member names (it throws).
constexpr std::size_t kLongestName = (std::size_t{1} << 30) - 1;
// The code points \u escapes may name in the fast path: surrogates are paired by the library its own way.
constexpr unsigned kFirstSurrogate = 0xD800;
constexpr unsigned kLastSurrogate = 0xDFFF;

constexpr const char* kLiterals[] = {"true", "false", "null"};

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool IsLineEnd(char c) {
    return c == '\r' || c == '\n';
}

// A byte a string holds as it is: control bytes are left to the library.
bool IsPlainInString(char c) {
    return static_cast<unsigned char>(c) >= 0x20 && c != '"' && c != '\\';
}

// The byte a short escape stands for, or 0 for none.
char ShortEscape(char c) {
    switch (c) {
        case '"':
        case '\\':
        case '/':
            return c;
        case 'b':
            return '\b';
        case 'f':
            return '\f';
        case 'n':
            return '\n';
        case 'r':
            return '\r';
        case 't':
            return '\t';
        default:
            return 0;
    }
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Four hex digits already checked.
unsigned ReadHex4(const char* digits) {
    unsigned value = 0;
    for (int i = 0; i < 4; ++i) value = value * 16 + static_cast<unsigned>(HexValue(digits[i]));
    return value;
}

// The text of a string token whose escapes were checked, without its quotes.
class StringText {
public:
    StringText(const char* open, const char* close, bool escaped) : m_begin(open + 1), m_end(close) {
        if (!escaped) return;
        // Never longer than the quoted text, so the buffer does not move (and leave a copy) while it fills.
        m_decoded.reserve(static_cast<std::size_t>(close - open));
        for (const char* p = m_begin; p != close;) {
            if (*p != '\\') {
                m_decoded += *p++;
            } else if (p[1] == 'u') {
                AppendUtf8(ReadHex4(p + 2), m_decoded);
                p += 6;
            } else {
                m_decoded += ShortEscape(p[1]);
                p += 2;
            }
        }
        m_begin = m_decoded.data();
        m_end = m_begin + m_decoded.size();
    }
    // A decoded text may be a secret.
    ~StringText() { explicit_bzero(m_decoded.data(), m_decoded.size()); }
    StringText(const StringText&) = delete;
    StringText& operator=(const StringText&) = delete;

    const char* begin() const { return m_begin; }
    const char* end() const { return m_end; }
    // Only an escape gives a NUL: a raw one is left to the library.
    bool MayHoldNul() const { return !m_decoded.empty(); }

private:
    std::string m_decoded;
    const char* m_begin;
    const char* m_end;
};

// The fast path over one text. Each step reads its part and stops at the first byte outside the subset
// (NotPlain) or at the end of the text (Unfinished); whatever the text holds before that was plain.
class PlainParser {
public:
    // texts null: the tree owns its texts; else they are kept there, each ended by a NUL, with room for the
    // whole text reserved.
    PlainParser(const char* begin, const char* end, std::string* texts)
        : m_begin(begin), m_at(begin), m_end(end), m_texts(texts) {}

    Verdict ReadValue(Json::Value& node, int depth) {
        if (depth >= JsonReader::kPlainDepth) return Verdict::NotPlain;
        if (!SkipBlanks()) return Verdict::Unfinished;
        switch (*m_at) {
            case '{':
                return ReadContainer(node, Json::objectValue, '}', [&] { return ReadMember(node, depth); });
            case '[':
                return ReadContainer(node, Json::arrayValue, ']',
                                     [&] { return ReadValue(node.append(Json::Value()), depth + 1); });
            case '"':
                return ReadString(node);
            default:
                return ReadLiteral(node);
        }
    }

    // Some text went into the tree rather than into the kept texts.
    bool OwnsSomeText() const { return m_ownsSomeText; }

private:
    // False at the end of the text.
    bool SkipBlanks() {
        while (m_at != m_end && IsBlank(*m_at)) ++m_at;
        return m_at != m_end;
    }

    // The offsets the library gives a value: from its first byte to the one after its last.
    void Finish(Json::Value& node, const char* start) const {
        node.setOffsetStart(start - m_begin);
        node.setOffsetLimit(m_at - m_begin);
    }

    // After a member or element: the closing bracket (done), a comma (more) or something else.
    Verdict ReadSeparator(char close, bool& done) {
        if (!SkipBlanks()) return Verdict::Unfinished;
        done = *m_at == close;
        if (!done && *m_at != ',') return Verdict::NotPlain;
        ++m_at;
        return Verdict::Accepted;
    }

    // An object or an array from its opening bracket at m_at: items read by readItem up to the closing one.
    template <typename ReadItem>
    Verdict ReadContainer(Json::Value& node, Json::ValueType kind, char close, ReadItem&& readItem) {
        const char* const start = m_at++;
        Json::Value fresh(kind);
        node.swapPayload(fresh);
        if (!SkipBlanks()) return Verdict::Unfinished;
        bool done = *m_at == close;
        if (done) ++m_at;
        while (!done) {
            Verdict verdict = readItem();
            if (verdict == Verdict::Accepted) verdict = ReadSeparator(close, done);
            if (verdict != Verdict::Accepted) return verdict;
        }
        Finish(node, start);
        return Verdict::Accepted;
    }

    Verdict ReadMember(Json::Value& object, int depth) {
        Json::Value* member = nullptr;
        const Verdict verdict = ReadName(object, member);
        return verdict == Verdict::Accepted ? ReadValue(*member, depth + 1) : verdict;
    }

    // A member's name and its colon; member: where its value goes.
    Verdict ReadName(Json::Value& object, Json::Value*& member) {
        if (!SkipBlanks()) return Verdict::Unfinished;
        // A closing brace after a comma is for the library, which takes one after an empty name.
        if (*m_at != '"') return Verdict::NotPlain;
        const char* close = nullptr;
        bool escaped = false;
        const Verdict verdict = ScanString(close, escaped);
        if (verdict != Verdict::Accepted) return verdict;
        const StringText name(m_at, close, escaped);
        if (static_cast<std::size_t>(name.end() - name.begin()) > kLongestName) return Verdict::NotPlain;
        m_at = close + 1;
        if (!SkipBlanks()) return Verdict::Unfinished;
        if (*m_at != ':') return Verdict::NotPlain;
        ++m_at;
        const Json::ArrayIndex before = object.size();
        const char* kept = Keep(name);
        member =
            kept != nullptr ? &object[Json::StaticString(kept)] : object.demand(name.begin(), name.end());
        // The last of duplicate names wins; what the first held is wiped before it goes.
        if (object.size() == before) JsonReader::Discard(*member);
        return Verdict::Accepted;
    }

    Verdict ReadString(Json::Value& node) {
        const char* close = nullptr;
        bool escaped = false;
        const Verdict verdict = ScanString(close, escaped);
        if (verdict != Verdict::Accepted) return verdict;
        const char* const start = m_at;
        const StringText text(start, close, escaped);
        const char* kept = Keep(text);
        Json::Value fresh =
            kept != nullptr ? Json::Value(Json::StaticString(kept)) : Json::Value(text.begin(), text.end());
        node.swapPayload(fresh);
        m_at = close + 1;
        Finish(node, start);
        return Verdict::Accepted;
    }

    // The string token whose opening quote is at m_at: close is its closing quote.
    Verdict ScanString(const char*& close, bool& escaped) const {
        escaped = false;
        const char* p = m_at + 1;
        for (;;) {
            while (p != m_end && IsPlainInString(*p)) ++p;
            if (p == m_end) return Verdict::Unfinished;
            if (*p == '"') {
                close = p;
                return Verdict::Accepted;
            }
            if (*p != '\\') return Verdict::NotPlain;
            escaped = true;
            const Verdict verdict = ScanEscape(p);
            if (verdict != Verdict::Accepted) return verdict;
        }
    }

    // The escape whose backslash is at p, which then stands after it.
    Verdict ScanEscape(const char*& p) const {
        if (m_end - p < 2) return Verdict::Unfinished;
        if (ShortEscape(p[1]) != 0) {
            p += 2;
            return Verdict::Accepted;
        }
        if (p[1] != 'u') return Verdict::NotPlain;
        for (int i = 2; i < 6; ++i) {
            if (p + i == m_end) return Verdict::Unfinished;
            if (HexValue(p[i]) < 0) return Verdict::NotPlain;
        }
        const unsigned cp = ReadHex4(p + 2);
        if (cp >= kFirstSurrogate && cp <= kLastSurrogate) return Verdict::NotPlain;
        p += 6;
        return Verdict::Accepted;
    }

    Verdict ReadLiteral(Json::Value& node) {
        for (const char* literal : kLiterals) {
            if (*m_at != literal[0]) continue;
            const char* const start = m_at;
            for (const char* want = literal; *want != '\0'; ++want, ++m_at) {
                if (m_at == m_end) return Verdict::Unfinished;
                if (*m_at != *want) return Verdict::NotPlain;
            }
            Json::Value fresh = literal[0] == 'n' ? Json::Value() : Json::Value(literal[0] == 't');
            node.swapPayload(fresh);
            Finish(node, start);
            return Verdict::Accepted;
        }
        return Verdict::NotPlain;
    }

    // A copy of text ended by a NUL in m_texts, or null when the tree is to own it: no m_texts, or a NUL
    // inside, which a NUL-ended text cannot hold.
    const char* Keep(const StringText& text) {
        if (m_texts == nullptr) return nullptr;
        const std::size_t length = static_cast<std::size_t>(text.end() - text.begin());
        if (text.MayHoldNul() && std::memchr(text.begin(), '\0', length) != nullptr) {
            m_ownsSomeText = true;
            return nullptr;
        }
        const std::size_t at = m_texts->size();
        m_texts->append(text.begin(), length).push_back('\0');
        return m_texts->data() + at;
    }

    const char* const m_begin;
    const char* m_at;
    const char* const m_end;
    std::string* const m_texts;
    bool m_ownsSomeText = false;
};

}  // namespace

bool JsonReader::Read(const char* text, int len, Json::Value& root) {
    Discard(root);
    if (ReadTrimmed(text, len, root, nullptr)) return true;
    Discard(root);
    return false;
}

bool JsonReader::ReadRequest(const char* text, int len, Json::Value& root) {
    DropRequest(root);
    if (ReadTrimmed(text, len, root, &m_requestTexts)) return true;
    DropRequest(root);
    return false;
}

void JsonReader::WipeRequest(Json::Value& root) {
    if (m_requestOwnsTexts) Wipe(root);
    explicit_bzero(m_requestTexts.data(), m_requestTexts.size());
}

void JsonReader::DropRequest(Json::Value& root) {
    WipeRequest(root);
    m_requestOwnsTexts = false;
    root = Json::Value();
    m_requestTexts.clear();
    if (m_requestTexts.capacity() > kKeptTextsRoom) std::string().swap(m_requestTexts);
}

bool JsonReader::ReadTrimmed(const char* text, int len, Json::Value& root, std::string* texts) {
    if (text == nullptr || len < 0) return false;
    while (len > 0 && IsLineEnd(text[len - 1])) --len;
    return len >= 2 && ReadText(text, text + len, root, texts);
}

bool JsonReader::ReadText(const char* begin, const char* end, Json::Value& root, std::string* texts) {
    try {
        // The texts never take more room than the text they come from: the buffer does not move under the
        // tree that points into it.
        if (texts != nullptr) texts->reserve(static_cast<std::size_t>(end - begin) + 1);
        PlainParser parser(begin, end, texts);
        const Verdict verdict = parser.ReadValue(root, 0);
        if (texts != nullptr && parser.OwnsSomeText()) m_requestOwnsTexts = true;
        if (verdict != Verdict::NotPlain) return verdict == Verdict::Accepted;
        Discard(root);
        if (texts != nullptr) m_requestOwnsTexts = true;
        if (m_library == nullptr) m_library = MakeLibraryReader();
        // Deep nesting makes the library throw.
        return m_library->parse(begin, end, &root, nullptr);
    } catch (const std::exception&) {
        if (texts != nullptr) m_requestOwnsTexts = true;
        return false;
    }
}

JsonReader::Verdict JsonReader::ReadPlain(const char* begin, const char* end, Json::Value& root) {
    PlainParser parser(begin, end, nullptr);
    return parser.ReadValue(root, 0);
}

void JsonReader::Wipe(Json::Value& tree) {
    const char* begin = nullptr;
    const char* end = nullptr;
    if (tree.isString() && tree.getString(&begin, &end)) {
        // The tree allocated the text: writing to it is writing to memory it owns.
        explicit_bzero(const_cast<char*>(begin), static_cast<std::size_t>(end - begin));
        return;
    }
    if (!tree.isObject() && !tree.isArray()) return;
    for (auto member = tree.begin(); member != tree.end(); ++member) {
        Wipe(*member);
        const char* name = member.memberName(&end);
        if (name != nullptr) explicit_bzero(const_cast<char*>(name), static_cast<std::size_t>(end - name));
    }
}

void JsonReader::Discard(Json::Value& tree) {
    Wipe(tree);
    tree = Json::Value();
}

std::unique_ptr<Json::CharReader> JsonReader::MakeLibraryReader() {
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    builder["allowComments"] = true;
    builder["allowTrailingCommas"] = false;
    builder["strictRoot"] = false;
    builder["allowDroppedNullPlaceholders"] = false;
    builder["allowNumericKeys"] = false;
    builder["allowSingleQuotes"] = false;
    builder["stackLimit"] = kStackLimit;
    builder["failIfExtra"] = false;
    builder["rejectDupKeys"] = false;
    builder["allowSpecialFloats"] = false;
    builder["skipBom"] = false;
    return std::unique_ptr<Json::CharReader>(builder.newCharReader());
}
