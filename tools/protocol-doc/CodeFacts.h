#pragma once
// What the protocol reference takes from the plug-in's code rather than from its hand-written meanings:
// every row of the quote and trade protocol tables with its codec's field tables, the message headers, the
// error texts the plug-in sends, the texts of the host's request results and the numbers (time-outs,
// limits) the prose names. Read once by the generator's main thread.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "selvane/codecs/ProtoFieldInfo.h"
#include "selvane/service/ProtocolTable.h"

// One row of a service's protocol table.
struct ServedProtocol {
    int number = 0;
    ProtocolRole role = ProtocolRole::Request;
    std::string codec;  // the codec class's name
    ProtoMessageInfo message;
};

// The reply to one request result of the host.
struct HostResultText {
    std::string result;  // the result, or "other"
    std::int64_t errCode = 0;
    std::string errDesc;
};

struct CodeFacts {
    std::vector<ServedProtocol> protocols;  // both services, ascending
    ProtoFieldInfoList requestHead;
    ProtoFieldInfoList replyHead;
    std::set<std::string> errorTexts;  // every ErrDesc the plug-in itself writes
    std::vector<HostResultText> hostResults;
    std::map<std::string, std::string> numbers;  // placeholder name -> value as written in the text
};

CodeFacts ReadCodeFacts();
