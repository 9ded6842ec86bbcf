#pragma once
// Typed access to the members and elements of one JSON value. Readers accept integers and texts only from
// JSON strings (a boolean counts as the text "true" or "false") and never change the value; setters write
// only into a value given as non-const. Nothing here throws.
#include <json/value.h>

#include <cstdint>
#include <string>

class CppJsonConv {
public:
    explicit CppJsonConv(Json::Value& value) : m_value(&value), m_target(&value) {}
    // Read-only: the setters fail.
    explicit CppJsonConv(const Json::Value& value) : m_value(&value) {}

    // The value is an object holding the key with a member that is not JSON null.
    static bool HasMember(const Json::Value& value, const char* key);
    // The member HasMember finds, or null.
    static const Json::Value* FindMember(const Json::Value& value, const char* key);
    static bool GetMemberString(const Json::Value& value, const char* key, std::string& text);
    // value[key] = text as a JSON string; a null value becomes an object. Fails for other kinds of value.
    static bool SetMemberString(Json::Value& value, const char* key, const std::string& text);

    bool GetInt(const char* key, std::int32_t& out) const;
    bool GetInt64(const char* key, std::int64_t& out) const;
    bool GetString(const char* key, std::string& out) const;
    bool GetWString(const char* key, std::wstring& out) const;

    bool SetInt(const char* key, std::int32_t value);
    bool SetInt64(const char* key, std::int64_t value);
    bool SetString(const char* key, const std::string& text);
    bool SetWString(const char* key, const std::wstring& text);

    bool GetArrInt64(int index, std::int64_t& out) const;
    bool GetArrString(int index, std::string& out) const;
    bool GetArrWString(int index, std::wstring& out) const;

    bool SetArrInt(int index, std::int32_t value);
    bool SetArrInt64(int index, std::int64_t value);
    bool SetArrString(int index, const std::string& text);
    bool SetArrWString(int index, const std::wstring& text);

    // Decimal text read like the C runtime's wide conversion: leading blanks, a sign, digits up to the first
    // other character, no digits reads 0; values beyond the type saturate at its bounds.
    static std::int32_t ParseInt32Text(const char* begin, const char* end);
    static std::int64_t ParseInt64Text(const char* begin, const char* end);

private:
    // The member named key (not empty) of an object value, or null.
    static const Json::Value* LookUp(const Json::Value& value, const char* key);
    static bool GetMemberText(const Json::Value& value, const char* key, const char*& begin,
                              const char*& end);
    static bool SetMemberText(Json::Value& value, const char* key, const char* begin, const char* end);
    const Json::Value* ArrayElement(int index) const;
    Json::Value* ArraySlot(int index);

    const Json::Value* m_value;       // not owned
    Json::Value* m_target = nullptr;  // the same value when it may be written
};
