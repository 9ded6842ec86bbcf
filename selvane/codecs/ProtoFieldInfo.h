#pragma once
// Field tables described instead of run: each row's key, type, whether it is required, its wanted-field
// number and, for an array, its elements; and what a codec class reads and writes. The protocol reference's
// generator (tools/protocol-doc) lists every message from these, so that the reference is made of the same
// constant tables the codecs use. Any thread.
#include <cstdint>
#include <string_view>
#include <vector>

#include "selvane/codecs/ProtoFieldDesc.h"

struct ProtoFieldInfo {
    std::string_view key;
    std::int32_t type = 0;  // ProtoFieldType
    bool optional = false;
    int select = 0;                     // wanted-field number of the row; 0: the row is always kept
    std::int32_t elementType = 0;       // arrays: FLD_OBJECT for item records, else the values' type
    std::vector<ProtoFieldInfo> items;  // arrays of item records: the item table's rows
};

using ProtoFieldInfoList = std::vector<ProtoFieldInfo>;

// Which engine a codec class runs on: they read requests and write error replies differently.
enum class ProtoEngine {
    Flat,     // scalars in table order, then the arrays; most error replies are the header alone
    Generic,  // rows in table order; every reply carries its body
};

struct ProtoMessageInfo {
    ProtoEngine engine = ProtoEngine::Flat;
    bool errorsCarryBody = false;  // a reply whose ErrCode is not 0 still writes "RetData"
    ProtoFieldInfoList request;    // the rows of "ReqParam", in table order
    ProtoFieldInfoList reply;      // the rows of "RetData", in table order
};
