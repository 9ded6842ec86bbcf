// Feeds arbitrary bytes, as one request line, to the request reader of every row of the quote and trade
// protocol tables, and writes each record read back as a request, as a handler's echo would.
#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>

#include "selvane/quote/QuoteProtocols.h"
#include "selvane/trade/TradeProtocols.h"

namespace {

template <class Row>
void ReadAndEcho(const Json::Value& root) {
    typename Row::Req req;
    Row::ReadRequest(root, req);
    Json::Value echo;
    std::string text;
    if (typename Row::Codec(&req, nullptr).MakeReqJson(echo)) CProtoParseBase::SerializeJson(echo, text);
}

template <class Table>
void ReadWithEveryRow(const Json::Value& root) {
    Table::ForEach([&root]<class Row>(std::type_identity<Row>) { ReadAndEcho<Row>(root); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > static_cast<size_t>(std::numeric_limits<int>::max())) return 0;
    Json::Value root;
    if (!CProtoParseBase::ParseJsonText(reinterpret_cast<const char*>(data), static_cast<int>(size), root))
        return 0;
    ReadWithEveryRow<QuoteProtocols>(root);
    ReadWithEveryRow<TradeProtocols>(root);
    return 0;
}
