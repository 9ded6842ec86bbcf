#pragma once
// Compact JSON text written straight into a string, byte for byte as the JSON library's stream writer
// writes it with no indentation and raw UTF-8 (keys sorted bytewise, a key before the longer keys it
// begins; '"', '\\' and control characters escaped, everything else as it is). The codecs write their
// replies with it instead of building a value tree first. Any thread; nothing here is shared.
#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The text as a JSON string, quotes included.
void AppendJsonString(std::string& out, std::string_view text);

// An integer in decimal digits (a JSON number; in quotes it is the wire's integer text).
void AppendDecimal(std::string& out, std::int64_t value);
void AppendDecimal(std::string& out, std::uint64_t value);

// The value tree as compact text; false (out as it was) for a tree holding a floating-point number, which
// the caller leaves to the JSON library.
bool AppendJsonValue(std::string& out, const Json::Value& value);

// The members of one object: each value's text is written between BeginMember and EndMember, in any key
// order, and WriteTo puts them in the library's order. A repeated key keeps its last value, as a value
// tree does.
class JsonObjectText {
public:
    void Clear() {
        m_members.clear();
        m_values.clear();
    }
    bool Holds(std::string_view key) const;

    // Where the value of the member begun last is written.
    std::string& BeginMember(std::string_view key) {
        m_members.push_back({key, m_values.size(), m_values.size()});
        return m_values;
    }
    void EndMember() { m_members.back().end = m_values.size(); }

    // "{...}"; an object without members is "{}", or "null" when nullWhenEmpty (a body never written to).
    void WriteTo(std::string& out, bool nullWhenEmpty);
    std::size_t Capacity() const { return m_values.capacity(); }

private:
    struct Member {
        std::string_view key;
        std::size_t begin;
        std::size_t end;
    };
    // The writing order of the members; the one found last is kept with its keys, since the same record
    // kind usually comes again.
    void SortMembers();

    std::vector<Member> m_members;
    std::string m_values;
    std::vector<std::size_t> m_order;
    std::vector<std::string> m_orderKeys;  // copies: the keys of an earlier message may be gone
};

// One object per nesting level, so that every item of an array reuses the memory of the one before.
// Taken from a pool for the length of one message, so that steady writing allocates nothing.
class JsonTextScratch {
public:
    class Lease {
    public:
        Lease();
        ~Lease();
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        JsonTextScratch& operator*() const { return *m_scratch; }

    private:
        std::unique_ptr<JsonTextScratch> m_scratch;
    };

    JsonObjectText& Level(std::size_t depth);
    // The text memory the levels hold.
    std::size_t Capacity() const;

private:
    std::vector<std::unique_ptr<JsonObjectText>> m_levels;
};
