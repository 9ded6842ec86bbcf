#pragma once
// The test kit of the codec suites: JSON text in and exact JSON text out, named case tables of reads and
// writes (run by CodecCaseTest.cpp, which the vorn_codec_test_kit library compiles into each suite that
// links it), and record dumps that name the members one by one instead of going through the codecs' tables.
#include <gtest/gtest.h>
#include <json/value.h>
#include <json/writer.h>

#include <concepts>
#include <cstring>
#include <ostream>
#include <string>

#include "common/Utf8.h"
#include "selvane/codecs/ProtoFieldDesc.h"
#include "selvane/codecs/ProtoParseBase.h"

// --- JSON text ---

inline Json::Value ParseText(const std::string& text) {
    Json::Value root;
    EXPECT_TRUE(CProtoParseBase::ParseJsonText(text.data(), static_cast<int>(text.size()), root)) << text;
    return root;
}

// The JSON library's own compact writer, which the plug-in's writers must match byte for byte.
inline std::string LibraryText(const Json::Value& root) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    builder["commentStyle"] = "None";
    return Json::writeString(builder, root);
}

// A wire text without its "\r\n\r\n"; marks a text that lacks the terminator.
inline std::string Unterminated(std::string text) {
    static const std::string kTerminator = "\r\n\r\n";
    if (text.size() < kTerminator.size() ||
        text.compare(text.size() - kTerminator.size(), kTerminator.size(), kTerminator) != 0)
        return text + "<no terminator>";
    text.resize(text.size() - kTerminator.size());
    return text;
}

// The wire text of root without its "\r\n\r\n": marks a text that could not be made or lacks the terminator.
// Every text made here is also checked against the library's writer.
inline std::string WireText(const Json::Value& root) {
    std::string text;
    if (!CProtoParseBase::SerializeJson(root, text)) return "<no text>";
    text = Unterminated(std::move(text));
    EXPECT_EQ(text, LibraryText(root)) << "the writer differs from the JSON library's";
    return text;
}

// --- Reading and writing through a codec ---

struct CodecOutcome {
    bool bRead = false;
    std::string text;  // what the record read shows: its echo through the codec, or its dump
};

inline bool ReadRoot(CProtoParseBase& codec, bool bReq, const char* json) {
    Json::Value root;
    if (!CProtoParseBase::ParseJsonText(json, static_cast<int>(std::strlen(json)), root)) return false;
    return bReq ? codec.ParseReqJson(root) : codec.ParseRetJson(root);
}

// Reads json into a record and writes the record back with the same codec. A prefill, when given, is read
// first, to show which members a failed or partial read leaves alone.
template <class Codec, class Record, bool bReq>
CodecOutcome ReadAndEcho(Codec& codec, const char* prefill, const char* json) {
    Record record;
    (bReq ? codec.m_pReq : codec.m_pRet) = &record;
    if (prefill != nullptr) {
        EXPECT_TRUE(ReadRoot(codec, bReq, prefill)) << prefill;
    }
    CodecOutcome outcome;
    outcome.bRead = ReadRoot(codec, bReq, json);
    Json::Value echo;
    const bool written = bReq ? codec.MakeReqJson(echo) : codec.MakeRetJson(echo);
    outcome.text = written ? WireText(echo) : "<write failed>";
    return outcome;
}

template <class Codec, class Req = typename Codec::ReqRecord>
CodecOutcome ReadRequest(const char* prefill, const char* json) {
    Codec codec;
    return ReadAndEcho<Codec, Req, true>(codec, prefill, json);
}

template <class Codec, class Ret = typename Codec::RetRecord>
CodecOutcome ReadReply(const char* prefill, const char* json) {
    Codec codec;
    return ReadAndEcho<Codec, Ret, false>(codec, prefill, json);
}

// The request record read from json (after the prefill, when given), dumped by the DumpRecord overload that
// the test file gives for the record.
template <class Codec>
CodecOutcome DumpRequest(const char* prefill, const char* json) {
    typename Codec::ReqRecord req;
    Codec codec(&req, nullptr);
    if (prefill != nullptr) {
        EXPECT_TRUE(ReadRoot(codec, true, prefill)) << prefill;
    }
    const bool read = ReadRoot(codec, true, json);
    return {read, DumpRecord(req)};
}

// The reply written the way the handlers write it: MakeRetText. It must be the text of MakeRetJson on a fresh
// root, which is checked too. A codec with settings of its own (wanted fields) comes as the second argument.
template <class Codec>
std::string WriteReply(typename Codec::RetRecord ret, Codec codec = Codec()) {
    codec.m_pRet = &ret;
    Json::Value root;
    const std::string tree = codec.MakeRetJson(root) ? WireText(root) : "<write failed>";
    std::string text;
    const std::string direct = codec.MakeRetText(text) ? Unterminated(text) : "<write failed>";
    EXPECT_EQ(direct, tree) << "the reply text differs from the text of the reply's value tree";
    return direct;
}

// A push written the way the flat push senders write it: MakeRetHead, then the codec's MakeRetBody.
template <class Codec>
std::string WritePush(typename Codec::RetRecord ret) {
    Codec codec(nullptr, &ret);
    Json::Value root;
    const bool written = CProtoParseBase::MakeRetHead(root, ret) && codec.MakeRetBody(root, ret);
    return written ? WireText(root) : "<write failed>";
}

// Reads a reply text into ret.
template <class Codec>
bool ParseReply(const std::string& text, typename Codec::RetRecord& ret) {
    Codec codec(nullptr, &ret);
    return codec.ParseRetJson(ParseText(text));
}

// The reply read from text and written again; "<read failed>" when the reading fails.
template <class Codec>
std::string Reread(const std::string& text) {
    typename Codec::RetRecord ret;
    if (!ParseReply<Codec>(text, ret)) return "<read failed>";
    return WriteReply<Codec>(ret);
}

// --- Record dumps ---

// "Key=value;" for each member given, wide texts as UTF-8.
class RecordDump {
public:
    RecordDump& operator()(const char* key, std::integral auto value) {
        return Add(key, std::to_string(value));
    }
    RecordDump& operator()(const char* key, const std::string& text) { return Add(key, text); }
    RecordDump& operator()(const char* key, const std::wstring& text) {
        return Add(key, WideToUtf8(text.c_str()));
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

// The keys of a descriptor list, in its order, separated by ",".
inline std::string KeysOf(const ProtoFieldList& fields) {
    std::string keys;
    for (const ProtoFieldDesc& field : fields) keys.append(keys.empty() ? "" : ",").append(field.strKey);
    return keys;
}

// --- Named case tables ---

// One read: a prefill (nullptr: a fresh record), the text read, whether it reads, and what the record shows.
struct ReadCase {
    const char* name;
    CodecOutcome (*run)(const char* prefill, const char* json);
    const char* prefill;
    const char* json;
    bool bRead;
    const char* expected;
};

// One write: the exact wire text without its terminator. A row with a reader also reads that text back and
// must write the same text again ("<read failed>" where readsBack is false).
struct WriteCase {
    const char* name;
    std::string (*write)();
    std::string wire;
    std::string (*reread)(const std::string&) = nullptr;
    bool readsBack = true;
};

// Test names in place of byte dumps.
inline void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}
inline void PrintTo(const WriteCase& c, std::ostream* os) {
    *os << c.name;
}

class CodecReadTest : public ::testing::TestWithParam<ReadCase> {};
class CodecWriteTest : public ::testing::TestWithParam<WriteCase> {};

inline std::string ReadCaseName(const ::testing::TestParamInfo<ReadCase>& info) {
    return info.param.name;
}
inline std::string WriteCaseName(const ::testing::TestParamInfo<WriteCase>& info) {
    return info.param.name;
}
