#pragma once
// One field of a JSON object bound to the record member that holds it.
#include <cstdint>
#include <vector>

enum ProtoFieldType : std::int32_t {
    FLD_INT32 = 1,    // std::int32_t, a decimal string on the wire (array element: a JSON integer)
    FLD_INT64 = 2,    // std::int64_t, likewise
    FLD_STRING = 3,   // std::string holding UTF-8
    FLD_WSTRING = 4,  // std::wstring, UTF-8 on the wire
    FLD_OBJECT = 5,   // nested record
    FLD_ARRAY = 6,    // std::vector of records or values
};

inline constexpr std::int32_t kProtoRequired = 0;
inline constexpr std::int32_t kProtoOptional = 1;

struct ProtoFieldDesc {
    std::int32_t nOptional = kProtoRequired;  // 1: a failure of this field does not fail the object
    std::int32_t nType = 0;                   // ProtoFieldType
    void* pMember = nullptr;                  // the bound member (a vector for FLD_ARRAY)
    const char* strKey = "";                  // JSON key; for an array element the array's key. Static text.
};

using ProtoFieldList = std::vector<ProtoFieldDesc>;
