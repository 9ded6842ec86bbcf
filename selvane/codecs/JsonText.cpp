#include "selvane/codecs/JsonText.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <mutex>

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

// The escape of a byte that needs one, or null.
const char* ShortEscape(unsigned char c) {
    switch (c) {
        case '"':
            return "\\\"";
        case '\\':
            return "\\\\";
        case '\b':
            return "\\b";
        case '\f':
            return "\\f";
        case '\n':
            return "\\n";
        case '\r':
            return "\\r";
        case '\t':
            return "\\t";
        default:
            return nullptr;
    }
}

constexpr std::array<bool, 256> MakeEscapeTable() {
    std::array<bool, 256> table{};
    for (int c = 0; c < 0x20; ++c) table[static_cast<std::size_t>(c)] = true;
    table['"'] = table['\\'] = true;
    return table;
}

constexpr std::array<bool, 256> kNeedsEscape = MakeEscapeTable();

bool NeedsEscape(unsigned char c) {
    return kNeedsEscape[c];
}

template <class Integer>
void AppendDigits(std::string& out, Integer value) {
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, static_cast<std::size_t>(result.ptr - digits));
}

bool AppendTree(std::string& out, const Json::Value& value) {
    switch (value.type()) {
        case Json::nullValue:
            out += "null";
            return true;
        case Json::intValue:
            AppendDecimal(out, static_cast<std::int64_t>(value.asLargestInt()));
            return true;
        case Json::uintValue:
            AppendDecimal(out, static_cast<std::uint64_t>(value.asLargestUInt()));
            return true;
        case Json::booleanValue:
            out += value.asBool() ? "true" : "false";
            return true;
        case Json::stringValue: {
            const char* begin = nullptr;
            const char* end = nullptr;
            value.getString(&begin, &end);
            AppendJsonString(out, std::string_view(begin, static_cast<std::size_t>(end - begin)));
            return true;
        }
        case Json::arrayValue: {
            out += '[';
            for (Json::ArrayIndex i = 0; i < value.size(); ++i) {
                if (i > 0) out += ',';
                if (!AppendTree(out, value[i])) return false;
            }
            out += ']';
            return true;
        }
        case Json::objectValue: {
            // The members of a value tree are kept in the order the library writes them.
            out += '{';
            bool first = true;
            for (auto it = value.begin(); it != value.end(); ++it) {
                if (!first) out += ',';
                first = false;
                const char* end = nullptr;
                const char* name = it.memberName(&end);
                AppendJsonString(out, std::string_view(name, static_cast<std::size_t>(end - name)));
                out += ':';
                if (!AppendTree(out, *it)) return false;
            }
            out += '}';
            return true;
        }
        default:
            return false;  // floating point: the library's own rules for digits and exponents
    }
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view text) {
    std::size_t first = 0;
    while (first < text.size() && !NeedsEscape(static_cast<unsigned char>(text[first]))) ++first;
    const std::size_t at = out.size();
    if (first == text.size()) {
        // Most texts need no escape: one copy between the quotes.
        out.resize(at + text.size() + 2);
        char* p = out.data() + at;
        *p = '"';
        std::memcpy(p + 1, text.data(), text.size());
        p[text.size() + 1] = '"';
        return;
    }
    out += '"';
    std::size_t plain = 0;  // start of the bytes not yet copied
    for (std::size_t i = first; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (!NeedsEscape(c)) continue;
        out.append(text.data() + plain, i - plain);
        plain = i + 1;
        if (const char* escape = ShortEscape(c)) {
            out += escape;
        } else {
            const char unicode[] = {'\\', 'u', '0', '0', kHexDigits[c >> 4], kHexDigits[c & 0xF]};
            out.append(unicode, sizeof unicode);
        }
    }
    out.append(text.data() + plain, text.size() - plain);
    out += '"';
}

void AppendDecimal(std::string& out, std::int64_t value) {
    AppendDigits(out, value);
}

void AppendDecimal(std::string& out, std::uint64_t value) {
    AppendDigits(out, value);
}

bool AppendJsonValue(std::string& out, const Json::Value& value) {
    const std::size_t before = out.size();
    if (AppendTree(out, value)) return true;
    out.resize(before);
    return false;
}

bool JsonObjectText::Holds(std::string_view key) const {
    return std::any_of(m_members.begin(), m_members.end(),
                       [key](const Member& member) { return member.key == key; });
}

void JsonObjectText::WriteTo(std::string& out, bool nullWhenEmpty) {
    if (m_members.empty()) {
        out += nullWhenEmpty ? "null" : "{}";
        return;
    }
    SortMembers();
    out += '{';
    bool first = true;
    for (std::size_t i = 0; i < m_order.size(); ++i) {
        const Member& member = m_members[m_order[i]];
        if (i + 1 < m_order.size() && m_members[m_order[i + 1]].key == member.key) continue;
        if (!first) out += ',';
        first = false;
        AppendJsonString(out, member.key);
        out += ':';
        out.append(m_values, member.begin, member.end - member.begin);
    }
    out += '}';
}

void JsonObjectText::SortMembers() {
    const bool sameKeys =
        std::equal(m_members.begin(), m_members.end(), m_orderKeys.begin(), m_orderKeys.end(),
                   [](const Member& member, const std::string& key) { return member.key == key; });
    if (sameKeys) return;
    m_order.resize(m_members.size());
    m_orderKeys.resize(m_members.size());
    for (std::size_t i = 0; i < m_members.size(); ++i) {
        m_order[i] = i;
        m_orderKeys[i] = m_members[i].key;
    }
    // Equal keys stay in the order they were added, so the last of them is the value kept.
    std::sort(m_order.begin(), m_order.end(), [this](std::size_t a, std::size_t b) {
        const std::string_view keyA = m_members[a].key;
        const std::string_view keyB = m_members[b].key;
        return keyA != keyB ? keyA < keyB : a < b;
    });
}

namespace {

struct ScratchPool {
    static constexpr std::size_t kKept = 8;                 // more than the threads that write at once
    static constexpr std::size_t kKeptBytes = 1024 * 1024;  // a rare huge message gives its memory back
    std::mutex lock;
    std::vector<std::unique_ptr<JsonTextScratch>> free;
};

ScratchPool& Pool() {
    static ScratchPool pool;
    return pool;
}

}  // namespace

JsonTextScratch::Lease::Lease() {
    ScratchPool& pool = Pool();
    {
        std::lock_guard guard(pool.lock);
        if (!pool.free.empty()) {
            m_scratch = std::move(pool.free.back());
            pool.free.pop_back();
        }
    }
    if (m_scratch == nullptr) m_scratch = std::make_unique<JsonTextScratch>();
}

JsonTextScratch::Lease::~Lease() {
    ScratchPool& pool = Pool();
    std::lock_guard guard(pool.lock);
    if (pool.free.size() < ScratchPool::kKept && m_scratch->Capacity() <= ScratchPool::kKeptBytes)
        pool.free.push_back(std::move(m_scratch));
}

std::size_t JsonTextScratch::Capacity() const {
    std::size_t bytes = 0;
    for (const auto& level : m_levels) bytes += level->Capacity();
    return bytes;
}

JsonObjectText& JsonTextScratch::Level(std::size_t depth) {
    while (m_levels.size() <= depth) m_levels.push_back(std::make_unique<JsonObjectText>());
    return *m_levels[depth];
}
