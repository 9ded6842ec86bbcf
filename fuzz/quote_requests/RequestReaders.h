#pragma once
// The request readers the fuzz target drives, one entry per codec class. An entry reads a parsed line into a
// fresh request record and writes the record back as a request, as a handler's echo would.
#include <json/value.h>

#include <span>
#include <string>

#include "selvane/codecs/ProtoParseBase.h"

struct RequestReaderEntry {
    const char* name;
    void (*read)(const Json::Value& root);
};

template <class Codec, class Req>
void ReadRequestRoot(const Json::Value& root) {
    Req req;
    Codec codec(&req, nullptr);
    codec.ParseReqJson(root);
    Json::Value echo;
    std::string text;
    if (codec.MakeReqJson(echo)) CProtoParseBase::SerializeJson(echo, text);
}

// The quote codecs' readers (QuoteRequestReaders.cpp); a table of another group is declared beside it.
std::span<const RequestReaderEntry> QuoteRequestReaders();
// The trade codecs' readers (TradeRequestReaders.cpp).
std::span<const RequestReaderEntry> TradeRequestReaders();
