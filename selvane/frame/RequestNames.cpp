/*
 * Gathers the keys of the request head and of each served protocol's request rows into one set,
 * descending into nested rows, so that looking up a request's names copies no text.
 */
#include "selvane/frame/RequestNames.h"

#include <type_traits>

#include "selvane/codecs/ProtoParseBase.h"
#include "selvane/quote/QuoteProtocols.h"
#include "selvane/trade/TradeProtocols.h"

namespace {

using Names = std::unordered_set<std::string_view>;

// The keys are views of the codecs' constant tables.
void AddKeys(Names& names, const ProtoFieldInfoList& rows) {
    for (const ProtoFieldInfo& row : rows) {
        names.insert(row.key);
        // A key met at several depths is stored once, so the set does not tell where a name may
        // stand.
        AddKeys(names, row.items);
    }
}

template <class Table>
void AddRequestKeys(Names& names) {
    Table::ForEach([&names]<class Row>(std::type_identity<Row>) {
        // Null arguments will do, as the codec is built only to be asked for its description.
        const typename Row::Codec codec(nullptr, nullptr);
        AddKeys(names, codec.Describe().request);
    });
}

}  // namespace

std::unordered_set<std::string_view> RequestNames() {
    Names names{"ReqParam"};
    AddKeys(names, CProtoParseBase::DescribeReqHead());
    AddRequestKeys<QuoteProtocols>(names);
    AddRequestKeys<TradeProtocols>(names);
    return names;
}
