/*
 * Reads and writes jsoncpp values by object key or array index, reading from m_value and writing
 * to m_target. Object members hold numbers as decimal text: setters format them and getters parse
 * the text again. Integer array elements are stored as JSON numbers instead. Getters reset their
 * output first, so a false result leaves zero or an empty text, and setters return false when
 * there is no target.
 */
#include "selvane/codecs/CppJsonConv.h"

#include <charconv>
#include <cstring>
#include <exception>
#include <limits>
#include <type_traits>

#include "common/Utf8.h"

namespace {

// The range covers tab, line feed, vertical tab, form feed and carriage return.
bool IsBlank(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Skips blanks, takes one optional sign and stops at the first character that is not a digit, so
// "12abc" gives 12 and a text without digits gives 0. Values out of range are clamped to the
// nearest limit of T.
template <typename T>
T ParseDecimal(const char* p, const char* end) {
    using Unsigned = std::make_unsigned_t<T>;
    while (p != end && IsBlank(*p)) ++p;
    bool negative = false;
    if (p != end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    // The largest magnitude allowed, one more for negative numbers: for 32 bits 2147483647 or
    // 2147483648.
    const Unsigned limit = static_cast<Unsigned>(std::numeric_limits<T>::max()) + (negative ? 1 : 0);
    Unsigned value = 0;
    for (; p != end && *p >= '0' && *p <= '9'; ++p) {
        const unsigned digit = static_cast<unsigned>(*p - '0');
        // Tests before multiplying, so value cannot wrap. For a positive 32-bit number with value
        // 214748364, digit 7 passes, as (2147483647 - 7) / 10 is 214748364, while digit 8 lowers
        // the bound to 214748363 and clamps.
        if (value > (limit - digit) / 10)
            return negative ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max();
        value = value * 10 + digit;
    }
    if (!negative) return static_cast<T>(value);
    // This magnitude does not fit in T as a positive number, so it cannot go through the negation
    // below.
    if (value == limit) return std::numeric_limits<T>::min();
    return static_cast<T>(-static_cast<T>(value));
}

bool ValidKey(const char* key) {
    return key != nullptr && key[0] != '\0';
}

// Texts handed to the wide conversion must end with a zero byte.
void Utf8RangeToWide(const char* begin, const char* end, std::wstring& out) {
    const std::string text(begin, end);
    out = Utf8ToWide(text.c_str());
}

// The longest 64-bit value, -9223372036854775808, has 20 characters and fits. No terminator is
// written; end marks where the text stops.
template <typename T>
bool FormatDecimal(T value, char (&buffer)[24], const char*& end) {
    std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value);
    end = result.ptr;
    return result.ec == std::errc();
}

}  // namespace

std::int32_t CppJsonConv::ParseInt32Text(const char* begin, const char* end) {
    return ParseDecimal<std::int32_t>(begin, end);
}

std::int64_t CppJsonConv::ParseInt64Text(const char* begin, const char* end) {
    return ParseDecimal<std::int64_t>(begin, end);
}

bool CppJsonConv::HasMember(const Json::Value& value, const char* key) {
    return FindMember(value, key) != nullptr;
}

// A member that is present but null counts as absent.
const Json::Value* CppJsonConv::FindMember(const Json::Value& value, const char* key) {
    if (!ValidKey(key)) return nullptr;
    const Json::Value* member = LookUp(value, key);
    return member != nullptr && !member->isNull() ? member : nullptr;
}

// The object test comes first because jsoncpp's find raises an error on other types such as
// arrays. The key must not be null.
const Json::Value* CppJsonConv::LookUp(const Json::Value& value, const char* key) {
    return value.isObject() ? value.find(key, key + std::strlen(key)) : nullptr;
}

// Gives a range instead of a copy. For a string it points into value and holds only while that
// member is unchanged; for a boolean it points to static text. Other types fail, so GetInt reads
// "5" as 5 but returns false for the JSON number 5.
bool CppJsonConv::GetMemberText(const Json::Value& value, const char* key, const char*& begin,
                                const char*& end) {
    static constexpr char kTrue[] = "true";
    static constexpr char kFalse[] = "false";
    if (!ValidKey(key)) return false;
    try {
        const Json::Value* found = LookUp(value, key);
        if (found == nullptr) return false;
        const Json::Value& member = *found;
        if (member.isString()) return member.getString(&begin, &end);
        if (member.isBool()) {
            begin = member.asBool() ? kTrue : kFalse;
            end = begin + std::strlen(begin);
            return true;
        }
    } catch (const std::exception&) {
    }
    return false;
}

bool CppJsonConv::GetMemberString(const Json::Value& value, const char* key, std::string& text) {
    const char* begin = nullptr;
    const char* end = nullptr;
    if (!GetMemberText(value, key, begin, end)) return false;
    text.assign(begin, end);
    return true;
}

bool CppJsonConv::SetMemberText(Json::Value& value, const char* key, const char* begin, const char* end) {
    // A null value is accepted because the assignment below turns it into an object; other types
    // are refused before jsoncpp can throw.
    if (!ValidKey(key) || !(value.isNull() || value.isObject())) return false;
    try {
        value[key] = Json::Value(begin, end);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool CppJsonConv::SetMemberString(Json::Value& value, const char* key, const std::string& text) {
    return SetMemberText(value, key, text.data(), text.data() + text.size());
}

bool CppJsonConv::GetInt(const char* key, std::int32_t& out) const {
    out = 0;
    const char* begin = nullptr;
    const char* end = nullptr;
    if (!GetMemberText(*m_value, key, begin, end)) return false;
    out = ParseInt32Text(begin, end);
    return true;
}

bool CppJsonConv::GetInt64(const char* key, std::int64_t& out) const {
    out = 0;
    const char* begin = nullptr;
    const char* end = nullptr;
    if (!GetMemberText(*m_value, key, begin, end)) return false;
    out = ParseInt64Text(begin, end);
    return true;
}

bool CppJsonConv::GetString(const char* key, std::string& out) const {
    out.clear();
    return GetMemberString(*m_value, key, out);
}

bool CppJsonConv::GetWString(const char* key, std::wstring& out) const {
    out.clear();
    const char* begin = nullptr;
    const char* end = nullptr;
    if (!GetMemberText(*m_value, key, begin, end)) return false;
    Utf8RangeToWide(begin, end, out);
    return true;
}

bool CppJsonConv::SetInt(const char* key, std::int32_t value) {
    char buffer[24];
    const char* end = nullptr;
    return m_target != nullptr && FormatDecimal(value, buffer, end) &&
           SetMemberText(*m_target, key, buffer, end);
}

bool CppJsonConv::SetInt64(const char* key, std::int64_t value) {
    char buffer[24];
    const char* end = nullptr;
    return m_target != nullptr && FormatDecimal(value, buffer, end) &&
           SetMemberText(*m_target, key, buffer, end);
}

bool CppJsonConv::SetString(const char* key, const std::string& text) {
    return m_target != nullptr && SetMemberString(*m_target, key, text);
}

bool CppJsonConv::SetWString(const char* key, const std::wstring& text) {
    if (m_target == nullptr) return false;
    std::string utf8 = WideToUtf8(text.c_str());
    return SetMemberString(*m_target, key, utf8);
}

// The sign test must precede the cast, which would turn -1 into a huge index. Null means no such
// element; an element that is JSON null still gives a pointer.
const Json::Value* CppJsonConv::ArrayElement(int index) const {
    if (!m_value->isArray() || index < 0 || static_cast<Json::ArrayIndex>(index) >= m_value->size())
        return nullptr;
    return &(*m_value)[static_cast<Json::ArrayIndex>(index)];
}

Json::Value* CppJsonConv::ArraySlot(int index) {
    if (m_target == nullptr || index < 0 || !(m_target->isNull() || m_target->isArray())) return nullptr;
    try {
        // Indexing past the end grows the array: index 3 on an empty one gives size 4, with the
        // skipped elements reading as null. The pointer is meant for immediate use by the setters.
        return &(*m_target)[static_cast<Json::ArrayIndex>(index)];
    } catch (const std::exception&) {
        return nullptr;
    }
}

bool CppJsonConv::GetArrInt64(int index, std::int64_t& out) const {
    out = 0;
    const Json::Value* element = ArrayElement(index);
    if (element == nullptr) return false;
    // The type is tested as well because isInt64 also accepts a real number with a whole value,
    // such as 3.0. Unsigned values above the signed 64-bit maximum fail isInt64.
    const bool integer = element->type() == Json::intValue || element->type() == Json::uintValue;
    if (!integer || !element->isInt64()) return false;
    out = element->asInt64();
    return true;
}

bool CppJsonConv::GetArrString(int index, std::string& out) const {
    out.clear();
    const Json::Value* element = ArrayElement(index);
    const char* begin = nullptr;
    const char* end = nullptr;
    // Unlike object members, array elements must be real strings here; a boolean is refused.
    if (element == nullptr || !element->isString() || !element->getString(&begin, &end)) return false;
    out.assign(begin, end);
    return true;
}

bool CppJsonConv::GetArrWString(int index, std::wstring& out) const {
    out.clear();
    const Json::Value* element = ArrayElement(index);
    const char* begin = nullptr;
    const char* end = nullptr;
    if (element == nullptr || !element->isString() || !element->getString(&begin, &end)) return false;
    Utf8RangeToWide(begin, end, out);
    return true;
}

bool CppJsonConv::SetArrInt(int index, std::int32_t value) {
    Json::Value* slot = ArraySlot(index);
    if (slot == nullptr) return false;
    *slot = Json::Value(value);
    return true;
}

bool CppJsonConv::SetArrInt64(int index, std::int64_t value) {
    Json::Value* slot = ArraySlot(index);
    if (slot == nullptr) return false;
    *slot = Json::Value(static_cast<Json::Int64>(value));
    return true;
}

bool CppJsonConv::SetArrString(int index, const std::string& text) {
    Json::Value* slot = ArraySlot(index);
    if (slot == nullptr) return false;
    *slot = Json::Value(text.data(), text.data() + text.size());
    return true;
}

bool CppJsonConv::SetArrWString(int index, const std::wstring& text) {
    std::string utf8 = WideToUtf8(text.c_str());
    return SetArrString(index, utf8);
}
