#include "selvane/service/ErrorReply.h"

#include "selvane/codecs/ProtoParseBase.h"
#include "selvane/codecs/quote/ProtoBasicPrice.h"

// The basic-price codec writes no body when ErrCode is not 0, so its reply record serves as the header.
std::string MakeHeaderOnlyReply(int protocol, INT64 errCode, std::string_view errDesc) {
    BasicPrice_Ret ret;
    ret.Version = 1;
    ret.Protocol = protocol;
    ret.ErrCode = errCode;
    ret.ErrDesc = errDesc;
    CProtoBasicPrice codec(nullptr, &ret);
    std::string text;
    codec.MakeRetText(text);
    return text;
}

std::string& UnknownProtocolDesc(std::string& out) {
    out = errtext::kProtocolNumber;
    return out;
}
