/*
 * Gathers the values that the protocol reference prints straight from the compiled plug-in code,
 * so the text follows the constants and codecs it is built with. ReadCodeFacts() walks the quote
 * table and then the trade table, builds each row's codec just to have it describe itself, and
 * adds the message headers, error texts, host results and named numbers. The helpers share no
 * state and each returns finished strings or rows. Only the error texts depend on order, as they
 * are completed from the host results.
 */
#include "tools/protocol-doc/CodeFacts.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string_view>
#include <type_traits>
#include <typeinfo>

#include "selvane/codecs/ProtoParseBase.h"
#include "selvane/frame/LineFramer.h"
#include "selvane/frame/RequestValueBound.h"
#include "selvane/quote/PluginBasicPrice.h"
#include "selvane/quote/PluginBatchBasic.h"
#include "selvane/quote/PluginBrokerQueue.h"
#include "selvane/quote/PluginHisKLPoints.h"
#include "selvane/quote/PluginKLData.h"
#include "selvane/quote/PluginPushKLData.h"
#include "selvane/quote/PluginPushRTData.h"
#include "selvane/quote/PluginPushTickerPrice.h"
#include "selvane/quote/PluginTickerPrice.h"
#include "selvane/quote/QuoteProtocols.h"
#include "selvane/service/ErrorReply.h"
#include "selvane/service/HostResult.h"
#include "selvane/trade/DelayOrderIDCvt.h"
#include "selvane/trade/PluginSubOrderDeal.h"
#include "selvane/trade/PluginUnlockTrade.h"
#include "selvane/trade/TradeAge.h"
#include "selvane/trade/TradeMarket.h"
#include "selvane/trade/TradeProtocols.h"

namespace {

// The host's request results that have a text of their own; any other gets the text of kOtherResult's form.
constexpr int kLastKnownResult = 10;
// Must stay a result without a text of its own, since its row stands for all the remaining ones.
constexpr int kOtherResult = 11;
constexpr std::uint32_t kMsPerSecond = 1000;
constexpr std::size_t kBytesPerMiB = 1024 * 1024;

// The demangled name is allocated with malloc, so the pointer frees it with std::free. If
// demangling fails, the mangled name is returned instead of an empty one.
std::string ClassName(const std::type_info& type) {
    int status = 0;
    const std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && name != nullptr ? std::string(name.get()) : std::string(type.name());
}

template <class Table>
void AddProtocols(std::vector<ServedProtocol>& out) {
    // type_identity carries the row's type into the lambda without creating a Row. The codec gets
    // two null pointers because it is built only for Describe(). Rows are appended in the table's
    // own order; nothing here sorts them.
    Table::ForEach([&out]<class Row>(std::type_identity<Row>) {
        const typename Row::Codec codec(nullptr, nullptr);
        out.push_back({Row::kProtocol, Row::kRole, ClassName(typeid(typename Row::Codec)), codec.Describe()});
    });
}

// The texts the handlers write as ErrDesc, from the constants they write them from.
std::set<std::string> ErrorTexts() {
    // The list is kept by hand: a new errtext constant appears in the reference only once it is
    // added here. The set sorts the texts and merges equal ones.
    const std::string_view texts[] = {
        errtext::kProtocolCommand,     errtext::kProtocolNumber,
        errtext::kBadParameters,       errtext::kStockNotFound,
        errtext::kStockNotSubscribed,  errtext::kProtocolTimeout,
        errtext::kRequestTimeout,      errtext::kSendFailed,
        errtext::kSendRequestFailed,   errtext::kUnlockAgain,
        errtext::kPullFailed,          errtext::kFetchFailed,
        errtext::kPlatesetNotFound,    errtext::kPlateNotFound,
        errtext::kAccountInfoFailed,   errtext::kRequestFailed,
        errtext::kUnknownRequestError, errtext::kDataReadFailed,
        errtext::kSubscriptionLimit,   errtext::kUnsubscribeTooEarly,
        errtext::kBadPushType,         errtext::kNoLocalIdInSimulation,
        errtext::kUnknownOrder,        errtext::kNoLocalData,
        errtext::kUnknownError,        errtext::kNoTimePoint,
        errtext::kTooManyTimePoints,   errtext::kMaxKLNumBelowTimePoints,
        errtext::kStocksNotFound,
    };
    return {std::begin(texts), std::end(texts)};
}

std::vector<HostResultText> HostResults() {
    std::vector<HostResultText> rows;
    std::string text;
    // Gives eleven rows, 0 to 10, before the one for any other result. Each row's errDesc is a
    // string of its own, so using text again for the next result leaves earlier rows as they are.
    for (int result = 0; result <= kLastKnownResult; ++result)
        rows.push_back(
            {std::to_string(result), HostResultToErrCode(result), HostResultToErrDesc(text, result)});
    rows.push_back({"any other, " + std::to_string(kOtherResult) + " for one",
                    HostResultToErrCode(kOtherResult), HostResultToErrDesc(text, kOtherResult)});
    return rows;
}

template <class T>
std::string Seconds(T ms) {
    // Whole-number division drops the rest: 12000 gives "12" but 1500 gives "1", so a time-out
    // that is not in full seconds would be misstated in the prose.
    return std::to_string(ms / kMsPerSecond);
}

// The numbers the prose names as {{name}}.
std::map<std::string, std::string> Numbers() {
    using Quote = CPluginBasicPrice;
    using Cvt = CDelayOrderIDCvt_HK;
    // The keys must match the placeholders letter for letter, and their endings tell the unit,
    // such as -s, -ms or -mib. Constants in milliseconds go through Seconds() for an -s key, while
    // those already in seconds are written directly. If a key is given twice, the map keeps the
    // first.
    return {
        {"line.min-bytes", std::to_string(CLineFramer::kMinLineLength)},
        {"line.max-mib", std::to_string(CLineFramer::kMaxPendingLength / kBytesPerMiB)},
        {"line.max-values", std::to_string(kMaxRequestValues)},
        {"quote.timeout-s", Seconds(Quote::kRequestTimeoutMs)},
        {"quote.cache-s", Seconds(Quote::kAnswerLifeMs)},
        {"quote.sweep-ms", std::to_string(QuoteShapeTraits::kTimeoutSweepMs)},
        {"quote.slow-sweep-ms", std::to_string(BrokerQueueTraits::kTimeoutSweepMs)},
        {"trade.timeout-s", Seconds(CPluginUnlockTrade::kTimeoutMs)},
        {"trade.sweep-ms", std::to_string(CPluginUnlockTrade::kSweepPeriodMs)},
        {"hk.position-timeout-s", Seconds(HKTrade::kPositionTimeoutMs)},
        {"us.position-timeout-s", Seconds(USTrade::kPositionTimeoutMs)},
        {"sub.unlock-wait-s", std::to_string(CPluginSubHKOrderDeal::kUnlockWaitSec)},
        {"sub.unlock-check-ms", std::to_string(CPluginSubHKOrderDeal::kUnlockCheckMs)},
        {"sub.sweep-s", Seconds(CPluginSubHKOrderDeal::kSweepPeriodMs)},
        {"order.final-age-s", std::to_string(kFinalOrderAgeSec)},
        {"cvt.period-ms", std::to_string(Cvt::kRetryPeriodMs)},
        {"cvt.give-up-ms", std::to_string((Cvt::kRetryLimit + 2) * Cvt::kRetryPeriodMs)},
        {"ticker.max", std::to_string(TickerPriceTraits::kMaxTicks)},
        {"kline.max", std::to_string(KLDataTraits::kMaxNum)},
        {"batch.max", std::to_string(BatchBasicTraits::kMaxStocks)},
        {"points.max", std::to_string(HisKLPointsTraits::kMaxTimePoints)},
        {"push.ticks", std::to_string(CPluginPushTickerPrice::kMaxTicks)},
        {"push.bars", std::to_string(CPluginPushKLData::kMaxBars)},
        {"push.minutes", std::to_string(CPluginPushRTData::kMaxMinutes)},
        {"push.repull-s", Seconds(CPluginPushKLData::kRePullGapMs)},
    };
}

}  // namespace

CodeFacts ReadCodeFacts() {
    CodeFacts facts;
    // Both calls append to the same list, so the quote rows come before the trade rows.
    AddProtocols<QuoteProtocols>(facts.protocols);
    AddProtocols<TradeProtocols>(facts.protocols);
    facts.requestHead = CProtoParseBase::DescribeReqHead();
    facts.replyHead = CProtoParseBase::DescribeRetHead();
    facts.errorTexts = ErrorTexts();
    facts.hostResults = HostResults();
    // Must follow both assignments above: it reads hostResults, and a later assignment to
    // errorTexts would discard what is inserted here. Texts already in the set are not doubled.
    for (const HostResultText& row : facts.hostResults) facts.errorTexts.insert(row.errDesc);
    facts.numbers = Numbers();
    return facts;
}
