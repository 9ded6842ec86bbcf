#pragma once
// Helpers of the trade codec tests: records dumped member by member (by name, not through the codecs'
// tables), requests read from text, replies written to their exact bytes and read back.
#include <concepts>
#include <cstdint>
#include <string>

#include "codecs/JsonTestText.h"
#include "common/Utf8.h"
#include "selvane/codecs/ProtoFlatCodec.h"

// "Key=value;" for each member given, wide texts as UTF-8.
class RecordDump {
public:
    RecordDump& operator()(const char* key, std::integral auto value) {
        return Add(key, std::to_string(value));
    }
    RecordDump& operator()(const char* key, const std::string& text) { return Add(key, text); }
    RecordDump& operator()(const char* key, const std::wstring& text) {
        std::string utf8 = WideToUtf8(text.c_str());
        return Add(key, utf8);
    }
    const std::string& Text() const { return m_text; }

private:
    RecordDump& Add(const char* key, const std::string& value) {
        m_text.append(key).append("=").append(value).append(";");
        return *this;
    }
    std::string m_text;
};

inline RecordDump DumpHead(const ProtoHead& head) {
    RecordDump dump;
    dump("Version", head.Version)("Protocol", head.Protocol);
    return dump;
}

template <class Req, class Ret>
Req RequestRecordOf(const CProtoFlatCodec<Req, Ret>*);
template <class Req, class Ret>
Ret ReplyRecordOf(const CProtoFlatCodec<Req, Ret>*);

template <class Codec>
using RequestOf = decltype(RequestRecordOf(static_cast<const Codec*>(nullptr)));
template <class Codec>
using ReplyOf = decltype(ReplyRecordOf(static_cast<const Codec*>(nullptr)));

struct RequestRead {
    bool ok = false;
    std::string dump;
};

// The request record read from text by the codec; DumpRecord overloads of the test file name the members.
template <class Codec>
RequestRead ReadRequest(const std::string& text) {
    RequestOf<Codec> req;
    Codec codec(&req, nullptr);
    const bool ok = codec.ParseReqJson(ParseText(text));
    return {ok, DumpRecord(req)};
}

// The request as the codec writes it back (compact, without the terminator).
template <class Codec>
std::string RewriteRequest(const std::string& text) {
    RequestOf<Codec> req;
    Codec codec(&req, nullptr);
    EXPECT_TRUE(codec.ParseReqJson(ParseText(text))) << text;
    Json::Value root;
    EXPECT_TRUE(codec.MakeReqJson(root));
    return CompactText(root);
}

// The exact bytes of a reply, terminator included; empty when the codec refuses to write it.
template <class Codec>
std::string WriteReply(ReplyOf<Codec> ret) {
    Codec codec(nullptr, &ret);
    Json::Value root;
    if (!codec.MakeRetJson(root)) return std::string();
    std::string text;
    EXPECT_TRUE(CProtoParseBase::SerializeJson(root, text));
    return text;
}

template <class Codec>
bool ReadReply(const std::string& text, ReplyOf<Codec>& ret) {
    Codec codec(nullptr, &ret);
    return codec.ParseRetJson(ParseText(text));
}

inline std::string Terminated(const std::string& text) {
    return text + "\r\n\r\n";
}

// The reply read from text and written again; empty when the reading fails.
template <class Codec>
std::string Reread(const std::string& text) {
    ReplyOf<Codec> ret;
    if (!ReadReply<Codec>(text, ret)) return std::string();
    return WriteReply<Codec>(ret);
}

// The keys of a descriptor list, in its order, separated by ",".
inline std::string KeysOf(const ProtoFieldList& fields) {
    std::string keys;
    for (const ProtoFieldDesc& field : fields) keys.append(keys.empty() ? "" : ",").append(field.strKey);
    return keys;
}
