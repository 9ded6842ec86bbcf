#pragma once
// Runs quote codecs from JSON text to JSON text, so that every test row is an input and the exact bytes
// expected back. A request or reply is read and then written again from the record it was read into; the
// written text shows every member the reader set, zeroed or left alone.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

#include "selvane/codecs/ProtoParseBase.h"

// The wire text of root without its "\r\n\r\n"; marks a missing terminator.
std::string WireBody(const Json::Value& root);

struct CodecOutcome {
    bool bRead = false;
    std::string text;
};

bool ReadRoot(CProtoParseBase& codec, bool bReq, const char* json);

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
    outcome.text = written ? WireBody(echo) : "<write failed>";
    return outcome;
}

template <class Codec, class Req>
CodecOutcome ReadRequest(const char* prefill, const char* json) {
    Codec codec;
    return ReadAndEcho<Codec, Req, true>(codec, prefill, json);
}

template <class Codec, class Ret>
CodecOutcome ReadReply(const char* prefill, const char* json) {
    Codec codec;
    return ReadAndEcho<Codec, Ret, false>(codec, prefill, json);
}

// The reply written the way the handlers and push senders write it: MakeRetJson on a fresh root.
template <class Codec, class Ret>
std::string WriteReply(Ret& ret, Codec codec = Codec()) {
    codec.m_pRet = &ret;
    Json::Value root;
    return codec.MakeRetJson(root) ? WireBody(root) : "<write failed>";
}

// A push written the way the flat push senders write it: MakeRetHead, then the codec's MakeRetBody.
template <class Codec, class Ret>
std::string WritePush(Ret& ret) {
    Codec codec(nullptr, &ret);
    Json::Value root;
    const bool written = CProtoParseBase::MakeRetHead(root, ret) && codec.MakeRetBody(root, ret);
    return written ? WireBody(root) : "<write failed>";
}

struct ReadCase {
    const char* name;
    CodecOutcome (*run)(const char* prefill, const char* json);
    const char* prefill;  // nullptr: a fresh record
    const char* json;
    bool bRead;
    const char* echo;
};

struct WriteCase {
    const char* name;
    std::string (*write)();
    const char* wire;
};

// Test names in place of byte dumps.
void PrintTo(const ReadCase& c, std::ostream* os);
void PrintTo(const WriteCase& c, std::ostream* os);

class CodecReadTest : public ::testing::TestWithParam<ReadCase> {};
class CodecWriteTest : public ::testing::TestWithParam<WriteCase> {};

std::string ReadCaseName(const ::testing::TestParamInfo<ReadCase>& info);
std::string WriteCaseName(const ::testing::TestParamInfo<WriteCase>& info);
