// Feeds arbitrary bytes, as one request line, to every request reader of the tables below.
#include <cstddef>
#include <cstdint>
#include <limits>

#include "fuzz/quote_requests/RequestReaders.h"

namespace {

// One table per group of codecs; a new group adds its table here.
std::span<const RequestReaderEntry> (*const kReaderTables[])() = {
    QuoteRequestReaders,
    TradeRequestReaders,
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > static_cast<size_t>(std::numeric_limits<int>::max())) return 0;
    Json::Value root;
    if (!CProtoParseBase::ParseJsonText(reinterpret_cast<const char*>(data), static_cast<int>(size), root))
        return 0;
    for (auto table : kReaderTables)
        for (const RequestReaderEntry& entry : table()) entry.read(root);
    return 0;
}
