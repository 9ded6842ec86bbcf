#include "selvane/codecs/JsonReader.h"

#include <string.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "selvane/codecs/JsonMemberIndex.h"

// The grammar below is the library's, step for step, so that every text gets the library's verdict: the
// same tokens, the same points where a token is read without skipping comments, the same checks after a
// value. Where the library is lenient in an odd way, a comment says so.
namespace {

// Member names come from a small vocabulary ("Version", "Protocol", "ReqParam", ...). Each distinct name is
// kept once for the process, and a member takes the kept copy as a static key: the library's own insertion
// copies a name twice and frees one copy. A tree's keys then never dangle, whatever copies of it are kept.
// A name too long, holding a NUL byte (the library takes a static key up to its first NUL), or beyond the
// table's room is copied as the library does. Lock-free, any thread.
class KeptNames {
public:
    static constexpr std::size_t kMaxLength = 64;

    // The kept NUL-terminated copy of name, or null when it is not kept.
    static const char* Find(std::string_view name) {
        if (name.empty() || name.size() > kMaxLength || name.find('\0') != std::string_view::npos)
            return nullptr;
        std::size_t slot = Hash(name) & (kSlots - 1);
        for (std::size_t probe = 0; probe < kProbes; ++probe, slot = (slot + 1) & (kSlots - 1)) {
            const char* kept = m_slots[slot].load(std::memory_order_acquire);
            if (kept == nullptr) kept = Claim(slot, name);
            if (Same(kept, name)) return kept;
        }
        return nullptr;
    }

private:
    static constexpr std::size_t kSlots = 1024;
    static constexpr std::size_t kProbes = 8;

    static std::size_t Hash(std::string_view name) {
        std::uint64_t hash = 14695981039346656037ull;
        for (const char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        return static_cast<std::size_t>(hash ^ (hash >> 29));
    }

    static bool Same(const char* kept, std::string_view name) {
        return std::strncmp(kept, name.data(), name.size()) == 0 && kept[name.size()] == '\0';
    }

    // The slot's name once this thread or another has filled it.
    static const char* Claim(std::size_t slot, std::string_view name) {
        char* copy = new char[name.size() + 1];
        std::memcpy(copy, name.data(), name.size());
        copy[name.size()] = '\0';
        const char* expected = nullptr;
        if (m_slots[slot].compare_exchange_strong(expected, copy, std::memory_order_acq_rel)) return copy;
        delete[] copy;
        return expected;
    }

    // The names are freed with the module, which may be unloaded and loaded again; no tree outlives it.
    struct Owner {
        ~Owner() {
            for (std::atomic<const char*>& slot : m_slots) delete[] slot.exchange(nullptr);
        }
    };

    static std::array<std::atomic<const char*>, kSlots> m_slots;
    static Owner m_owner;
};

std::array<std::atomic<const char*>, KeptNames::kSlots> KeptNames::m_slots{};
KeptNames::Owner KeptNames::m_owner;

// The member of node named by [begin, end), created (JSON null) when missing. mayHave: the node may hold it
// already (false when the caller has looked among all of the node's members).
Json::Value* DemandMember(Json::Value& node, const char* begin, const char* end, bool mayHave) {
    // A kept tree has most of its members already; the node is ours to change.
    if (mayHave && node.size() != 0) {
        if (const Json::Value* member = std::as_const(node).find(begin, end))
            return const_cast<Json::Value*>(member);
    }
    const char* kept = KeptNames::Find(std::string_view(begin, static_cast<std::size_t>(end - begin)));
    if (kept == nullptr) return node.demand(begin, end);
    return &node[Json::StaticString(kept)];
}

enum class TokenType {
    ObjectBegin,
    ObjectEnd,
    ArrayBegin,
    ArrayEnd,
    String,
    Number,
    True,
    False,
    Null,
    ArraySeparator,
    MemberSeparator,
    Comment,
    EndOfStream,
    Error,
};

struct Token {
    TokenType type = TokenType::Error;
    const char* start = nullptr;
    const char* end = nullptr;
    bool escaped = false;  // a string holding a backslash
    bool nul = false;      // a string holding a NUL byte
};

// Mark of a kept member not yet read again in this parse; every value read gets its real offset.
constexpr std::ptrdiff_t kUnread = -1;

class Parser {
public:
    // copy: null, or a writable copy of [begin, end) that string values may point into. index: null, or
    // where the members are listed, their names pointing into copy.
    Parser(const char* begin, const char* end, char* copy, JsonMemberIndex* index)
        : m_begin(begin), m_current(begin), m_end(end), m_copy(copy), m_index(index) {}
    // The decoded strings may hold a secret.
    ~Parser() { explicit_bzero(m_scratch.data(), m_scratch.capacity()); }
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;

    bool ReadValue(Json::Value& node, int depth);
    bool Undecided() const { return m_undecided; }

private:
    // The library reads a NUL byte as the end of the text, but steps over it.
    char NextChar() { return m_current == m_end ? '\0' : *m_current++; }

    void SkipSpaces() {
        while (m_current != m_end) {
            const char c = *m_current;
            if (c != ' ' && c != '\t' && c != '\r' && c != '\n') break;
            ++m_current;
        }
    }

    bool Match(const char* pattern, int length) {
        if (m_end - m_current < length) return false;
        for (int i = 0; i < length; ++i) {
            if (m_current[i] != pattern[i]) return false;
        }
        m_current += length;
        return true;
    }

    bool ReadToken(Token& token);
    // ReadToken where a separator or a closing bracket is due: one that follows at once is taken without
    // the general scan.
    bool ReadSeparator(Token& token) {
        if (m_current != m_end) {
            const char c = *m_current;
            const TokenType type = c == ':'   ? TokenType::MemberSeparator
                                   : c == ',' ? TokenType::ArraySeparator
                                   : c == '}' ? TokenType::ObjectEnd
                                   : c == ']' ? TokenType::ArrayEnd
                                              : TokenType::Error;
            if (type != TokenType::Error) {
                token = Token{type, m_current, m_current + 1};
                ++m_current;
                return true;
            }
        }
        return ReadToken(token);
    }
    void SkipCommentTokens(Token& token) {
        do {
            ReadToken(token);
        } while (token.type == TokenType::Comment);
    }
    bool ReadString(Token& token);
    bool ReadComment();
    bool ReadCStyleComment();
    void ReadCppStyleComment();
    bool ReadNumber(bool checkInf);

    // A kept object's members as they stood when the parse reached it, so that the text's names are found by
    // comparing a few bytes instead of the library's map search. The objects being read share one table,
    // each its own range at the end of it (nested objects after their parent's); an object whose members do
    // not all fit has an incomplete range, and a name not in it is looked up in the object.
    struct KnownMember {
        const char* name;
        std::size_t length;
        Json::Value* value;
    };
    struct KnownRange {
        std::size_t first = 0;
        std::size_t last = 0;
        bool complete = true;
    };
    static constexpr std::size_t kKnownRoom = 32;
    // Marks the kept members unread and enters them in the table.
    KnownRange EnterKeptMembers(Json::Value& node);
    // The member named by [begin, end), created (added) when missing.
    Json::Value* MemberOf(Json::Value& node, const KnownRange& known, const char* begin, const char* end,
                          bool& added);

    bool ReadObject(const Token& token, Json::Value& node, int depth);
    // listed: the object's slot in m_index.
    bool ReadMembers(Json::Value& node, int depth, const KnownRange& known, std::size_t listed,
                     std::size_t& read);
    void ListMember(std::size_t listed, const Token& name, const Json::Value& member, bool again);
    static void RemoveUnread(Json::Value& node);
    bool ReadArray(const Token& token, Json::Value& node, int depth);
    bool ReadElements(Json::Value& node, int depth, Json::ArrayIndex& count);
    bool DecodeNumber(const Token& token, Json::Value& node);
    bool DecodeString(const Token& token, Json::Value& node);
    // The string's text in m_copy, ended there by a NUL; null when it holds a NUL itself.
    const char* KeepInCopy(const Token& token);
    // The string's text without quotes into m_scratch; false for a bad escape.
    bool DecodeEscaped(const Token& token);
    bool DecodeUnicodeCodePoint(const char*& current, const char* end, unsigned& unicode);
    static bool DecodeUnicodeEscape(const char*& current, const char* end, unsigned& unicode);
    void AppendUtf8(unsigned cp);

    void SetOffsets(Json::Value& node, const Token& token) const {
        node.setOffsetStart(token.start - m_begin);
        node.setOffsetLimit(token.end - m_begin);
    }

    const char* m_begin;
    const char* m_current;
    const char* m_end;
    char* m_copy;
    JsonMemberIndex* m_index;
    std::string m_scratch;
    bool m_undecided = false;
    std::array<KnownMember, kKnownRoom> m_known;
    std::size_t m_knownUsed = 0;
};

bool Parser::ReadToken(Token& token) {
    SkipSpaces();
    token.start = m_current;
    token.escaped = false;
    token.nul = false;
    const char c = NextChar();
    bool ok = true;
    switch (c) {
        case '{':
            token.type = TokenType::ObjectBegin;
            break;
        case '}':
            token.type = TokenType::ObjectEnd;
            break;
        case '[':
            token.type = TokenType::ArrayBegin;
            break;
        case ']':
            token.type = TokenType::ArrayEnd;
            break;
        case '"':
            token.type = TokenType::String;
            ok = ReadString(token);
            break;
        case '/':
            token.type = TokenType::Comment;
            ok = ReadComment();
            break;
        case '0':
        case '1':
        case '2':
        case '3':
        case '4':
        case '5':
        case '6':
        case '7':
        case '8':
        case '9':
            token.type = TokenType::Number;
            ReadNumber(false);
            break;
        case '-':
        case '+':
            // "-" or "+" alone is a number token; before 'I' it is an infinity, which these settings refuse.
            token.type = TokenType::Number;
            ok = ReadNumber(true);
            break;
        case 't':
            token.type = TokenType::True;
            ok = Match("rue", 3);
            break;
        case 'f':
            token.type = TokenType::False;
            ok = Match("alse", 4);
            break;
        case 'n':
            token.type = TokenType::Null;
            ok = Match("ull", 3);
            break;
        case ',':
            token.type = TokenType::ArraySeparator;
            break;
        case ':':
            token.type = TokenType::MemberSeparator;
            break;
        case '\0':
            token.type = TokenType::EndOfStream;
            break;
        default:
            ok = false;
            break;
    }
    if (!ok) token.type = TokenType::Error;
    token.end = m_current;
    return ok;
}

// Bytes a string's scan steps over without a second look: all but the quote, the backslash and NUL.
constexpr std::array<bool, 256> kPlainInString = [] {
    std::array<bool, 256> plain{};
    plain.fill(true);
    plain['"'] = plain['\\'] = plain['\0'] = false;
    return plain;
}();

bool Parser::ReadString(Token& token) {
    // A local cursor: through m_current every byte would be stored back.
    const char* current = m_current;
    bool closed = false;
    while (current != m_end) {
        const char c = *current++;
        if (kPlainInString[static_cast<unsigned char>(c)]) continue;
        if (c == '"') {
            closed = true;
            break;
        }
        if (c == '\\') {
            token.escaped = true;
            if (current != m_end) ++current;
        } else {
            token.nul = true;
        }
    }
    m_current = current;
    return closed;
}

bool Parser::ReadComment() {
    const char c = NextChar();
    if (c == '*') return ReadCStyleComment();
    if (c == '/') {
        ReadCppStyleComment();
        return true;
    }
    return false;
}

// The last byte of the text may close the comment on its own: "/*/" and an unclosed "/* .../" at the end
// are whole comments to the library.
bool Parser::ReadCStyleComment() {
    while (m_current + 1 < m_end) {
        const char c = NextChar();
        if (c == '*' && *m_current == '/') break;
    }
    return NextChar() == '/';
}

void Parser::ReadCppStyleComment() {
    while (m_current != m_end) {
        const char c = NextChar();
        if (c == '\n') break;
        if (c == '\r') {
            if (m_current != m_end && *m_current == '\n') NextChar();
            break;
        }
    }
}

bool Parser::ReadNumber(bool checkInf) {
    const char* p = m_current;
    if (checkInf && p != m_end && *p == 'I') {
        m_current = ++p;
        return false;
    }
    const auto next = [this, &p] { return (m_current = p) < m_end ? *p++ : '\0'; };
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    char c = '0';
    while (isDigit(c)) c = next();
    if (c == '.') {
        c = next();
        while (isDigit(c)) c = next();
    }
    if (c == 'e' || c == 'E') {
        c = next();
        if (c == '+' || c == '-') c = next();
        while (isDigit(c)) c = next();
    }
    return true;
}

bool Parser::ReadValue(Json::Value& node, int depth) {
    // The library throws here; either way the text is refused.
    if (depth + 1 > JsonReader::kStackLimit) return false;
    Token token;
    SkipCommentTokens(token);
    switch (token.type) {
        case TokenType::ObjectBegin: {
            const bool ok = ReadObject(token, node, depth);
            node.setOffsetLimit(m_current - m_begin);
            return ok;
        }
        case TokenType::ArrayBegin: {
            const bool ok = ReadArray(token, node, depth);
            node.setOffsetLimit(m_current - m_begin);
            return ok;
        }
        case TokenType::Number:
            return DecodeNumber(token, node);
        case TokenType::String:
            return DecodeString(token, node);
        case TokenType::True:
        case TokenType::False: {
            Json::Value value(token.type == TokenType::True);
            node.swapPayload(value);
            SetOffsets(node, token);
            return true;
        }
        case TokenType::Null: {
            Json::Value value;
            node.swapPayload(value);
            SetOffsets(node, token);
            return true;
        }
        default:
            return false;
    }
}

// A node that is an object already keeps its members: those the text has again are read in place, the rest
// are removed once the object has been read whole.
bool Parser::ReadObject(const Token& token, Json::Value& node, int depth) {
    KnownRange known{m_knownUsed, m_knownUsed, true};
    if (node.isObject()) {
        known = EnterKeptMembers(node);
    } else {
        Json::Value init(Json::objectValue);
        node.swapPayload(init);
    }
    node.setOffsetStart(token.start - m_begin);
    const std::size_t listed = m_index != nullptr ? m_index->AddObject(node) : 0;
    std::size_t read = 0;
    const bool ok = ReadMembers(node, depth, known, listed, read);
    m_knownUsed = known.first;
    if (!ok) return false;
    if (read != node.size()) RemoveUnread(node);
    return true;
}

Parser::KnownRange Parser::EnterKeptMembers(Json::Value& node) {
    KnownRange known{m_knownUsed, m_knownUsed, true};
    for (auto member = node.begin(), last = node.end(); member != last; ++member) {
        member->setOffsetStart(kUnread);
        if (m_knownUsed == kKnownRoom) {
            known.complete = false;
            continue;
        }
        const char* end = nullptr;
        const char* name = member.memberName(&end);
        m_known[m_knownUsed++] = {name, static_cast<std::size_t>(end - name), &*member};
    }
    known.last = m_knownUsed;
    return known;
}

// Map nodes do not move, so a member entered before the object's reading began is still where it was.
Json::Value* Parser::MemberOf(Json::Value& node, const KnownRange& known, const char* begin, const char* end,
                              bool& added) {
    const auto length = static_cast<std::size_t>(end - begin);
    for (std::size_t i = known.first; i < known.last; ++i) {
        const KnownMember& member = m_known[i];
        if (member.length == length &&
            (length == 0 || (member.name[0] == begin[0] && std::memcmp(member.name, begin, length) == 0))) {
            added = false;
            return member.value;
        }
    }
    const Json::ArrayIndex before = node.size();
    Json::Value* member = DemandMember(node, begin, end, !known.complete);
    added = node.size() != before;
    return member;
}

// read: how many distinct members the text gave.
bool Parser::ReadMembers(Json::Value& node, int depth, const KnownRange& known, std::size_t listed,
                         std::size_t& read) {
    // The library checks for "}" against the name read in the previous round, so a trailing comma is
    // accepted after a member whose key is empty.
    bool nameEmpty = true;
    Token name;
    while (ReadToken(name)) {
        bool nameOk = true;
        while (name.type == TokenType::Comment && nameOk) nameOk = ReadToken(name);
        if (!nameOk) break;
        if (name.type == TokenType::ObjectEnd && nameEmpty) return true;
        if (name.type != TokenType::String) break;
        if (name.escaped) {
            if (!DecodeEscaped(name)) return false;
            if (m_scratch.size() >= (std::size_t{1} << 30)) return false;
            nameEmpty = m_scratch.empty();
        } else {
            const std::size_t length = static_cast<std::size_t>(name.end - name.start) - 2;
            if (length >= (std::size_t{1} << 30)) return false;
            nameEmpty = length == 0;
        }
        Token colon;
        if (!ReadSeparator(colon) || colon.type != TokenType::MemberSeparator) return false;
        bool added = false;
        Json::Value* member =
            name.escaped ? MemberOf(node, known, m_scratch.data(), m_scratch.data() + m_scratch.size(), added)
                         : MemberOf(node, known, name.start + 1, name.end - 1, added);
        const bool again = !added && member->getOffsetStart() != kUnread;
        if (!again) ++read;
        if (m_index != nullptr) ListMember(listed, name, *member, again);
        if (!ReadValue(*member, depth + 1)) return false;
        Token comma;
        if (!ReadSeparator(comma) ||
            (comma.type != TokenType::ObjectEnd && comma.type != TokenType::ArraySeparator &&
             comma.type != TokenType::Comment)) {
            return false;
        }
        // After a comment the library takes whatever token comes next (even a bad one) as the separator.
        bool commaOk = true;
        while (comma.type == TokenType::Comment && commaOk) commaOk = ReadToken(comma);
        if (comma.type == TokenType::ObjectEnd) return true;
    }
    return false;
}

// A name given again makes the library read the member anew, which may remove what was listed under it; a
// decoded name has no place in the copy.
void Parser::ListMember(std::size_t listed, const Token& name, const Json::Value& member, bool again) {
    if (again || name.escaped) {
        m_index->GiveUp();
        return;
    }
    const char* start = m_copy + (name.start + 1 - m_begin);
    m_index->AddMember(listed, start, static_cast<std::size_t>(name.end - name.start) - 2, member);
}

// Only when a request's shape changes, so the names may be copied.
void Parser::RemoveUnread(Json::Value& node) {
    std::vector<std::string> unread;
    for (auto member = node.begin(); member != node.end(); ++member) {
        if (member->getOffsetStart() != kUnread) continue;
        const char* end = nullptr;
        const char* begin = member.memberName(&end);
        unread.emplace_back(begin, end);
    }
    for (const std::string& name : unread) node.removeMember(name.data(), name.data() + name.size(), nullptr);
}

// A node that is an array already keeps its elements up to the text's count.
bool Parser::ReadArray(const Token& token, Json::Value& node, int depth) {
    if (!node.isArray()) {
        Json::Value init(Json::arrayValue);
        node.swapPayload(init);
    }
    Json::ArrayIndex count = 0;
    if (!ReadElements(node, depth, count)) return false;
    if (count != node.size()) node.resize(count);
    // Set last: emptying the array clears its offsets.
    node.setOffsetStart(token.start - m_begin);
    return true;
}

bool Parser::ReadElements(Json::Value& node, int depth, Json::ArrayIndex& count) {
    const Json::ArrayIndex kept = node.size();
    for (;;) {
        // Only blanks, not comments, may stand in an empty array.
        SkipSpaces();
        if (count == 0 && m_current != m_end && *m_current == ']') {
            Token endArray;
            ReadToken(endArray);
            return true;
        }
        Json::Value& element = count < kept ? node[count] : node.append(Json::Value());
        ++count;
        if (!ReadValue(element, depth + 1)) return false;
        Token separator;
        bool ok = ReadSeparator(separator);
        while (separator.type == TokenType::Comment && ok) ok = ReadToken(separator);
        if (!ok || (separator.type != TokenType::ArraySeparator && separator.type != TokenType::ArrayEnd)) {
            return false;
        }
        if (separator.type == TokenType::ArrayEnd) return true;
    }
}

// Integers as the library reads them: Int64 up to its maximum, UInt64 above, and every other number token
// (a fraction, an exponent, a lone "+", more than 64 bits) through its double conversion, left undecided.
bool Parser::DecodeNumber(const Token& token, Json::Value& node) {
    const char* current = token.start;
    const bool negative = *current == '-';
    if (negative) ++current;
    constexpr std::uint64_t kMaxUInt = std::numeric_limits<std::uint64_t>::max();
    constexpr std::uint64_t kPositiveThreshold = kMaxUInt / 10;
    constexpr unsigned kPositiveLastDigit = kMaxUInt % 10;
    constexpr std::int64_t kMinInt = std::numeric_limits<std::int64_t>::min();
    constexpr auto kNegativeThreshold = static_cast<std::uint64_t>(-(kMinInt / 10));
    constexpr auto kNegativeLastDigit = static_cast<unsigned>(-(kMinInt % 10));
    const std::uint64_t threshold = negative ? kNegativeThreshold : kPositiveThreshold;
    const unsigned maxLastDigit = negative ? kNegativeLastDigit : kPositiveLastDigit;
    std::uint64_t value = 0;
    while (current < token.end) {
        const char c = *current++;
        const auto digit = static_cast<unsigned>(c - '0');
        if (c < '0' || c > '9' ||
            (value >= threshold && (value > threshold || current != token.end || digit > maxLastDigit))) {
            m_undecided = true;
            return false;
        }
        value = value * 10 + digit;
    }
    Json::Value decoded;
    if (negative) {
        const auto lastDigit = static_cast<unsigned>(value % 10);
        decoded = Json::Value(-static_cast<Json::Int64>(value / 10) * 10 - lastDigit);
    } else if (value <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        decoded = Json::Value(static_cast<Json::Int64>(value));
    } else {
        decoded = Json::Value(static_cast<Json::UInt64>(value));
    }
    node.swapPayload(decoded);
    SetOffsets(node, token);
    return true;
}

bool Parser::DecodeString(const Token& token, Json::Value& node) {
    if (token.escaped && !DecodeEscaped(token)) return false;
    const char* const kept = m_copy != nullptr ? KeepInCopy(token) : nullptr;
    if (m_copy != nullptr && kept == nullptr) {
        // A string holding a NUL cannot point into the copy: the library reads the text, so that every string
        // of a tree read into a copy lies in that copy.
        m_undecided = true;
        return false;
    }
    Json::Value decoded = kept != nullptr ? Json::Value(Json::StaticString(kept))
                          : token.escaped ? Json::Value(m_scratch.data(), m_scratch.data() + m_scratch.size())
                                          : Json::Value(token.start + 1, token.end - 1);
    node.swapPayload(decoded);
    SetOffsets(node, token);
    return true;
}

// The decoded text is never longer than the quoted one, so it fits where the quoted text stands in the copy.
// The rest of that room is cleared, so that wiping the value wipes all the copy held of it.
const char* Parser::KeepInCopy(const Token& token) {
    char* const room = m_copy + (token.start + 1 - m_begin);
    char* const roomEnd = m_copy + (token.end - 1 - m_begin);
    if (!token.escaped) {
        if (token.nul) return nullptr;
        *roomEnd = '\0';
        return room;
    }
    if (m_scratch.find('\0') != std::string::npos) return nullptr;
    std::memcpy(room, m_scratch.data(), m_scratch.size());
    std::memset(room + m_scratch.size(), 0, static_cast<std::size_t>(roomEnd - room) - m_scratch.size() + 1);
    explicit_bzero(m_scratch.data(), m_scratch.size());
    return room;
}

bool Parser::DecodeEscaped(const Token& token) {
    // The decoded text is never longer than the quoted one: with that room the scratch never moves while it
    // is filled, so no copy of a decoded text is left behind unwiped.
    const auto quoted = static_cast<std::size_t>(token.end - token.start);
    if (m_scratch.capacity() < quoted) {
        explicit_bzero(m_scratch.data(), m_scratch.capacity());
        m_scratch.reserve(quoted);
    }
    m_scratch.clear();
    const char* current = token.start + 1;
    const char* const end = token.end - 1;
    while (current != end) {
        const char c = *current++;
        if (c != '\\') {
            m_scratch += c;
            continue;
        }
        if (current == end) return false;
        const char escape = *current++;
        switch (escape) {
            case '"':
            case '/':
            case '\\':
                m_scratch += escape;
                break;
            case 'b':
                m_scratch += '\b';
                break;
            case 'f':
                m_scratch += '\f';
                break;
            case 'n':
                m_scratch += '\n';
                break;
            case 'r':
                m_scratch += '\r';
                break;
            case 't':
                m_scratch += '\t';
                break;
            case 'u': {
                unsigned unicode = 0;
                if (!DecodeUnicodeCodePoint(current, end, unicode)) return false;
                AppendUtf8(unicode);
                break;
            }
            default:
                return false;
        }
    }
    return true;
}

// A high surrogate takes the next six bytes as "\u" and four hex digits, whatever their value (the second
// half is not checked to be a low surrogate); a lone low surrogate is written as it is.
bool Parser::DecodeUnicodeCodePoint(const char*& current, const char* end, unsigned& unicode) {
    if (!DecodeUnicodeEscape(current, end, unicode)) return false;
    if (unicode < 0xD800 || unicode > 0xDBFF) return true;
    if (end - current < 6) return false;
    if (*current++ != '\\' || *current++ != 'u') return false;
    unsigned second = 0;
    if (!DecodeUnicodeEscape(current, end, second)) return false;
    unicode = 0x10000 + ((unicode & 0x3FF) << 10) + (second & 0x3FF);
    return true;
}

bool Parser::DecodeUnicodeEscape(const char*& current, const char* end, unsigned& unicode) {
    if (end - current < 4) return false;
    unsigned value = 0;
    for (int i = 0; i < 4; ++i) {
        const char c = *current++;
        value *= 16;
        if (c >= '0' && c <= '9') {
            value += static_cast<unsigned>(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            value += static_cast<unsigned>(c - 'a' + 10);
        } else if (c >= 'A' && c <= 'F') {
            value += static_cast<unsigned>(c - 'A' + 10);
        } else {
            return false;
        }
    }
    unicode = value;
    return true;
}

void Parser::AppendUtf8(unsigned cp) {
    if (cp <= 0x7F) {
        m_scratch += static_cast<char>(cp);
    } else if (cp <= 0x7FF) {
        m_scratch += static_cast<char>(0xC0 | (0x1F & (cp >> 6)));
        m_scratch += static_cast<char>(0x80 | (0x3F & cp));
    } else if (cp <= 0xFFFF) {
        m_scratch += static_cast<char>(0xE0 | (0xF & (cp >> 12)));
        m_scratch += static_cast<char>(0x80 | (0x3F & (cp >> 6)));
        m_scratch += static_cast<char>(0x80 | (0x3F & cp));
    } else if (cp <= 0x10FFFF) {
        m_scratch += static_cast<char>(0xF0 | (0x7 & (cp >> 18)));
        m_scratch += static_cast<char>(0x80 | (0x3F & (cp >> 12)));
        m_scratch += static_cast<char>(0x80 | (0x3F & (cp >> 6)));
        m_scratch += static_cast<char>(0x80 | (0x3F & cp));
    }
}

}  // namespace

JsonReader::Verdict JsonReader::Parse(const char* begin, const char* end, Json::Value& root, char* copy,
                                      JsonMemberIndex* index) {
    // The listed names point into the copy, so a parse without one lists nothing.
    JsonMemberIndex* const listing = copy != nullptr ? index : nullptr;
    if (listing != nullptr) {
        listing->Begin();
    } else if (index != nullptr) {
        index->Clear();
    }
    Parser parser(begin, end, copy, listing);
    const bool ok = parser.ReadValue(root, 0);
    const Verdict verdict = parser.Undecided() ? Verdict::Undecided
                            : ok               ? Verdict::Accepted
                                               : Verdict::Rejected;
    if (listing != nullptr && verdict != Verdict::Accepted) listing->GiveUp();
    return verdict;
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
