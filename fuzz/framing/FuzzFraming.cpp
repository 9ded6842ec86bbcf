// Arbitrary bytes cut into arbitrary blocks of two connections and framed; every line must match what a
// plain split of each connection's whole stream gives, and every line is parsed as a request.
#include <fuzzer/FuzzedDataProvider.h>
#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "selvane/codecs/ProtoParseBase.h"
#include "selvane/frame/LineFramer.h"

namespace {

// Lines of a whole stream that a separator has ended, of at least the minimum length.
std::vector<std::string> ExpectedLines(const std::string& stream) {
    std::vector<std::string> lines;
    std::string current;
    for (char c : stream) {
        if (!IsLineSeparator(c)) {
            current.push_back(c);
            continue;
        }
        if (current.size() >= CLineFramer::kMinLineLength) lines.push_back(current);
        current.clear();
    }
    return lines;
}

void ParseAsRequest(const std::string& line) {
    Json::Value root;
    if (!CProtoParseBase::ParseJsonText(line.data(), static_cast<int>(line.size()), root)) return;
    const int protocol = CProtoParseBase::GetProtocolID(root);
    std::string text;
    if (CProtoParseBase::SerializeJson(root, text) && text.size() < 4) std::abort();
    (void)protocol;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    CLineFramer framer;
    std::map<SOCKET, std::string> streams;
    std::map<SOCKET, std::vector<std::string>> framed;
    while (input.remaining_bytes() > 0) {
        const SOCKET s = input.ConsumeBool() ? 1 : 2;
        const std::string block =
            input.ConsumeBytesAsString(input.ConsumeIntegralInRange<std::size_t>(1, 300));
        streams[s] += block;
        framer.Frame(
            s, block.data(), block.size(),
            [&](const char* line, std::size_t length) { framed[s].emplace_back(line, length); },
            [] { std::abort(); });  // inputs stay far below the cap
    }
    for (const auto& [s, stream] : streams) {
        const std::vector<std::string> expected = ExpectedLines(stream);
        if (framed[s] != expected) std::abort();
        for (const std::string& line : expected) ParseAsRequest(line);
    }
    framer.Drop(1);
    if (framer.HasPending(1)) std::abort();
    return 0;
}
