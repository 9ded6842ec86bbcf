#pragma once
// Writing and sending the replies and pushes of the quote service, window thread only. A reply leaves only
// when its Protocol is not 0, the socket is valid, the text could be written and the server has a network.
#include <json/value.h>

#include <concepts>
#include <string>
#include <string_view>

#include "platform/WinTypes.h"
#include "selvane/codecs/ProtoHead.h"
#include "selvane/codecs/ProtoParseBase.h"
#include "selvane/frame/ReplyText.h"
#include "selvane/frame/SendBatch.h"

class CPluginQuoteServer;

// Queues text for the connection through the server's network.
void SendQuoteText(CPluginQuoteServer* server, SOCKET socket, const std::string& text);

// A batch of the server's network around an event or timer tick (nothing is held without a network).
CSendBatch BatchSends(CPluginQuoteServer* server);

// A reply record (or its header) taken from the request it answers: Version, Protocol and ErrDesc of the
// request, ErrCode 0, and the request's Market and StockCode where both records have them.
inline void StampHead(ProtoHead& ret, const ProtoHead& req) {
    ret.Version = req.Version;
    ret.Protocol = req.Protocol;
    ret.ErrCode = 0;
    ret.ErrDesc = req.ErrDesc;
}

// Whether two request headers make the same reply header.
inline bool SameHead(const ProtoHead& a, const ProtoHead& b) {
    return a.Version == b.Version && a.Protocol == b.Protocol && a.ErrCode == b.ErrCode &&
           a.ErrDesc == b.ErrDesc;
}

template <class Ret, class Req>
void StampReply(Ret& ret, const Req& req) {
    StampHead(ret, req);
    if constexpr (requires {
                      ret.Market = req.Market;
                      ret.StockCode = req.StockCode;
                  }) {
        ret.Market = req.Market;
        ret.StockCode = req.StockCode;
    }
}

// Writes the reply record the codec was made with into text; false when there is nothing to send (Protocol
// 0, or the codec could not write it).
inline bool WriteCodecReply(int protocol, CProtoParseBase& codec, std::string& text) {
    return protocol != 0 && codec.MakeRetText(text);
}

// Writes the reply record the codec was made with into the network's reply text and sends it.
void SendCodecReply(CPluginQuoteServer* server, SOCKET socket, int protocol, CProtoParseBase& codec);

template <class Codec, class Ret>
void SendQuoteReply(CPluginQuoteServer* server, SOCKET socket, Ret& ret) {
    Codec codec(nullptr, &ret);
    SendCodecReply(server, socket, ret.Protocol, codec);
}

// The error answer of a request: its header with code and text; the body only where the codec always
// writes one (at the record's initial values).
template <class Codec, class Ret, class Req>
void SendQuoteError(CPluginQuoteServer* server, SOCKET socket, const Req& req, INT64 code,
                    std::string_view text) {
    Ret ret;
    StampHead(ret, req);
    ret.ErrCode = code;
    ret.ErrDesc = text;
    SendQuoteReply<Codec>(server, socket, ret);
}
