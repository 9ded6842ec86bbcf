// The trade queries against scripted trading services that answer exactly as told: how host records become
// items (scaled prices and ratios, widened codes, texts within their fields), the position, order and
// history filters with their malformed forms, the account's error answers, the host's refusals, the unlock
// each query needs, requests that end in silence, answers that match nothing, and the time texts passed on.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cwchar>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "TradeQueryKit.h"
#include "common/Utf8.h"
#include "hostsim/services/HostService.h"

namespace {

using e2e::BadValue;
using e2e::Fields;
using e2e::kBadValues;
using e2e::ListReply;
using e2e::QueryBody;
using e2e::QueryError;
using e2e::TradeReply;
using e2e::TradeRequest;
using e2e::With;

// wcsncpy fills the whole field: a shorter text is padded with NULs up to units. Overwriting a
// code therefore leaves no tail of the old one, which the past-deal test relies on when it gives a
// prepared deal the empty code.
void CopyText(wchar_t* field, std::size_t units, const wchar_t* text) {
    std::wcsncpy(field, text, units);  // a text of the field's full length keeps no NUL
}

// A position whose fields all differ; the code, ratio and its flag vary.
HostPositionRecord Position(const wchar_t* code, double ratio, bool ratioValid, double cost = 12.3456) {
    // The braces zero the whole record first, so a field that is not set below reads 0 rather than
    // garbage.
    HostPositionRecord record{};
    CopyText(record.StockCode, HOST_CODE_UNITS, code);
    CopyText(record.StockName, HOST_NAME_UNITS, L"持仓名称");
    record.Qty = 1000;
    record.CanSellQty = 900;
    record.NominalPrice = 350200;
    record.MarketVal = 350200000;
    // The default cost 12.3456 becomes 12345.6 thousandths and rounds to 12346, the default cost
    // text of PositionItem. Change the two together.
    record.CostPrice = cost;
    record.CostPriceValid = 1;
    record.PLVal = -5;
    // The flag is 2 rather than 1 because the expected item shows "2": the host's number is passed
    // on and not reduced to a yes or no.
    record.PLValValid = 2;
    record.PLRatio = ratio;
    // The ratio is set even when its flag is 0, since the item still shows the ratio of such a
    // position; the flag matters to the ratio filters.
    record.PLRatioValid = ratioValid ? 1 : 0;
    record.Today_PLVal = 7;
    record.Today_BuyQty = 100;
    record.Today_BuyVal = 35000000;
    record.Today_SellQty = 50;
    record.Today_SellVal = 17500000;
    return record;
}

// The item expected for a record made by Position. The ratio and cost are given as texts already
// scaled, so that the expectation does not repeat the arithmetic under test. The fixed values must
// stay in step with Position.
Fields PositionItem(const std::string& code, const std::string& ratio, bool ratioValid,
                    const std::string& cost = "12346") {
    return {{"StockCode", code},     {"StockName", "持仓名称"},    {"Qty", "1000"},
            {"CanSellQty", "900"},   {"NominalPrice", "350200"},   {"MarketVal", "350200000"},
            {"CostPrice", cost},     {"CostPriceValid", "1"},      {"PLVal", "-5"},
            {"PLValValid", "2"},     {"PLRatio", ratio},           {"PLRatioValid", ratioValid ? "1" : "0"},
            {"Today_PLVal", "7"},    {"Today_BuyQty", "100"},      {"Today_BuyVal", "35000000"},
            {"Today_SellQty", "50"}, {"Today_SellVal", "17500000"}};
}

// An order and a deal whose fields all differ.
HostOrderRecord FullOrder() {
    // The numbers differ from field to field, so that two fields swapped on the way to the item
    // show up in the comparison with kFullOrderItem.
    HostOrderRecord order{};
    order.LocalID = 101;
    order.OrderID = 202;
    // 255 has all eight low bits set, as 65535 in ErrCode has sixteen. Widened through a signed
    // type of that width, either would come out as -1 instead of the expected text.
    order.OrderType = 255;
    order.OrderSide = 2;
    order.Status = 22;
    CopyText(order.StockCode, HOST_CODE_UNITS, L"ABCDEFGHIJKLMNOP");
    CopyText(order.StockName, HOST_NAME_UNITS, L"腾华控股");
    order.Price = 303;
    order.Qty = 404;
    order.DealtQty = 505;
    // A price with half a thousandth: 10.0005 is 10000.5 thousandths, which the item shows rounded
    // away from zero as 10001.
    order.DealtAvgPrice = 10.0005;
    order.SubmitedTime = 606;
    order.UpdatedTime = 707;
    order.ErrCode = 65535;
    return order;
}

HostDealRecord FullDeal() {
    // The same scheme as FullOrder: differing numbers expose swapped fields. The broker's id and
    // name are filled in for each protocol that gets this deal, so a reply that leaves them out
    // does so by its own rule and not for want of data.
    HostDealRecord deal{};
    deal.OrderID = 11;
    deal.DealID = 22;
    deal.OrderSide = 1;
    CopyText(deal.StockCode, HOST_CODE_UNITS, L"00700");
    CopyText(deal.StockName, HOST_NAME_UNITS, L"腾华控股");
    deal.Price = 33;
    deal.Qty = 44;
    deal.Time = 55;
    deal.ContraBrokerID = 66;
    CopyText(deal.ContraBrokerName, HOST_BROKER_NAME_UNITS, L"对手经纪");
    return deal;
}

// The item of a today's order with its fourteen members. The history cases are derived from it by
// taking members away with Without.
const Fields kFullOrderItem = {{"DealtAvgPrice", "10001"},
                               {"DealtQty", "505"},
                               {"ErrCode", "65535"},
                               {"LocalID", "101"},
                               {"OrderID", "202"},
                               {"OrderSide", "2"},
                               {"OrderType", "255"},
                               {"Price", "303"},
                               {"Qty", "404"},
                               {"Status", "22"},
                               {"StockCode", "ABCDEFGHIJKLMNOP"},
                               {"StockName", "腾华控股"},
                               {"SubmitedTime", "606"},
                               {"UpdatedTime", "707"}};
// The deal item without the counterparty. The HK history deal is the one case that adds
// ContraBrokerID and ContraBrokerName to it.
const Fields kFullDealItem = {
    {"DealID", "22"}, {"OrderID", "11"},      {"OrderSide", "1"}, {"Price", "33"},
    {"Qty", "44"},    {"StockCode", "00700"}, {"Time", "55"},     {"StockName", "腾华控股"}};

// The fields are taken by value, so the shared constant tables stay whole while the copy loses its
// keys.
Fields Without(Fields fields, std::initializer_list<const char*> keys) {
    for (const char* key : keys) fields.erase(key);
    return fields;
}

// The fixture for the trade queries. A test sends a request with Query, hands the returned cookie
// to one of the Answer methods, and compares what the client reads with the expected reply. Two
// cookies are in play: the client's, which the reply echoes, and the host's, which ties an answer
// to its waiting request. Passing the client's cookie to an Answer method would not match in
// general.
class TradeQuery : public e2e::TradeRig {
protected:
    // Sends the query; the cookie the host gave it, 0 when it did not reach the host.
    int Query(int protocol, const Fields& body) {
        // The name under which the book records the host call that belongs to this protocol.
        const std::string op = e2e::QueryOf(protocol).hostOp;
        // The count is taken before sending. Taken afterwards, it could already include the new
        // call, and the wait below would then look for one call too many.
        const std::size_t before = m_book.Count(op);
        Send(TradeRequest(protocol, body));
        if (!m_book.WaitForCount(op, before + 1)) return 0;
        // The newest call is the one just waited for, as long as a test sends one query of a kind
        // at a time.
        return m_book.CallsOf(op).back().cookie;
    }
    // The short form for tests that need no special members: the usual body of the protocol with
    // this EnvType and client cookie.
    int Query(int protocol, int env, int cookie) { return Query(protocol, QueryBody(protocol, env, cookie)); }

    template <class Record>
    static const Record* ItemsOf(const std::vector<Record>& items) {
        // An empty vector may return a non-null data(), so the null pointer is given explicitly.
        // An answer without records thus looks the same each time: count 0 and no array.
        return items.empty() ? nullptr : items.data();
    }

    // The list callback of a query (its protocol's last three digits) for the kind of record it lists; the
    // HK and US callbacks have the same names.
    template <class Record, class Callback>
    static auto ListCallback(int query) {
        // The branches have to be if constexpr: the callbacks for orders, deals and positions have
        // different types, and an auto function can return just one. Within a branch both
        // callbacks take the same record, so the plain conditional compiles.
        if constexpr (std::is_same_v<Record, HostOrderRecord>) {
            return query == 11 ? &Callback::OnQueryHisOrderList : &Callback::OnQueryOrderList;
        } else if constexpr (std::is_same_v<Record, HostDealRecord>) {
            return query == 12 ? &Callback::OnQueryHisDealList : &Callback::OnQueryDealList;
        } else {
            return &Callback::OnQueryPositionList;
        }
    }

    // The host's answer to a list query with these records (the US answer names no env).
    template <class Record>
    void AnswerList(int protocol, int env, int cookie, const std::vector<Record>& items) {
        // The count comes from the vector, so it agrees with the records here. Tests that need a
        // false count call the callback directly.
        const int count = static_cast<int>(items.size());
        // Protocols 6xxx are HK and 7xxx are US, with the same last digits for the same query:
        // 6011 and 7011 both give 11, the order history.
        const int query = protocol % 1000;
        if (protocol < 7000) {
            AnswerHK([&](ITradeCallBack_HK& hk) {
                (hk.*ListCallback<Record, ITradeCallBack_HK>(query))(env, cookie, count, ItemsOf(items));
            });
        } else {
            AnswerUS([&](ITradeCallBack_US& us) {
                (us.*ListCallback<Record, ITradeCallBack_US>(query))(cookie, count, ItemsOf(items));
            });
        }
    }
    // The info pointer may be null, which stands for an answer without a record. The env is
    // dropped for the US, whose callback has no parameter for it.
    void AnswerAccount(int protocol, int env, int cookie, const HostAccInfoRecord* info, int err) {
        if (protocol < 7000) {
            AnswerHK([&](ITradeCallBack_HK& hk) { hk.OnQueryAccInfo(env, cookie, info, err); });
        } else {
            AnswerUS([&](ITradeCallBack_US& us) { us.OnQueryAccInfo(cookie, info, err); });
        }
    }
    // An answer without records, of whichever kind the query is.
    void AnswerEmpty(int protocol, int env, int cookie) {
        // The last digits choose the kind of record: 7 the account, 9 positions, 8 and 11 orders,
        // and what is left, 10 and 12, deals. The record type is spelled out in the calls because
        // it cannot be deduced from empty braces.
        switch (protocol % 1000) {
            case 7: {
                // An account answer has no empty list, so its counterpart is a record of zeros
                // with error code 0, which gives the body that EmptyReply expects.
                const HostAccInfoRecord none{};
                AnswerAccount(protocol, env, cookie, &none, 0);
                break;
            }
            case 9:
                AnswerList<HostPositionRecord>(protocol, env, cookie, {});
                break;
            case 8:
            case 11:
                AnswerList<HostOrderRecord>(protocol, env, cookie, {});
                break;
            default:
                AnswerList<HostDealRecord>(protocol, env, cookie, {});
                break;
        }
    }
    // The reply to an answer without records.
    static std::string EmptyReply(int protocol, int env, int cookie) {
        // The counterpart of AnswerEmpty. The env is the one the reply is to show, so callers pass
        // 0 for a US query even if the request named another.
        if (protocol % 1000 == 7) return TradeReply(protocol, 0, "", e2e::AccountBody(env, cookie));
        return ListReply(protocol, env, cookie, {});
    }
};

// ---- items -----------------------------------------------------------------------------------------------

struct ItemCase {
    // Also the name of the generated test. GoogleTest accepts only letters, digits and underscores
    // there, so the names in these tables are written without blanks.
    std::string name;
    int protocol;
    Fields item;
};

// One case per protocol that lists orders or deals; the fields of positions are checked by the
// scale test further down.
class TradeQueryItems : public TradeQuery, public testing::WithParamInterface<ItemCase> {};

// HK answers name env 1, which the HK replies show; the US replies show 0.
TEST_P(TradeQueryItems, EveryFieldOfTheHostRecordReachesItsItem) {
    const ItemCase& c = GetParam();
    // Needed for the US protocols, which the plugin refuses while locked; the HK ones would pass
    // without it because they ask for env 1.
    Unlock();
    const int cookie = Query(c.protocol, 1, 31);
    ASSERT_NE(cookie, 0);
    // 8 and 11 list orders. The other protocols in this table end in 10 or 12 and list deals.
    if (c.protocol % 1000 == 8 || c.protocol % 1000 == 11) {
        AnswerList<HostOrderRecord>(c.protocol, 1, cookie, {FullOrder()});
    } else {
        AnswerList<HostDealRecord>(c.protocol, 1, cookie, {FullDeal()});
    }
    // The whole reply is compared as text, so a member too many fails the test just as a missing
    // one does.
    EXPECT_EQ(Read(), ListReply(c.protocol, c.protocol < 7000 ? 1 : 0, 31, {c.item}));
}

// The members differ by protocol. History orders drop LocalID and DealtAvgPrice, the US history
// drops ErrCode as well, and the counterparty of a deal appears in 6012 alone. Both host records
// are full in each case, so the differences come from the conversion of that protocol.
INSTANTIATE_TEST_SUITE_P(
    Records, TradeQueryItems,
    testing::Values(ItemCase{"HKOrderHasAllFourteen", 6008, kFullOrderItem},
                    ItemCase{"USOrderHasAllFourteen", 7008, kFullOrderItem},
                    ItemCase{"HKHistoryOrderLacksLocalIdAndAveragePrice", 6011,
                             Without(kFullOrderItem, {"LocalID", "DealtAvgPrice"})},
                    ItemCase{"USHistoryOrderAlsoLacksErrCode", 7011,
                             Without(kFullOrderItem, {"LocalID", "DealtAvgPrice", "ErrCode"})},
                    ItemCase{"HKDealHasNoCounterparty", 6010, kFullDealItem},
                    ItemCase{"USDealHasNoCounterparty", 7010, kFullDealItem},
                    ItemCase{
                        "HKHistoryDealHasTheCounterparty", 6012,
                        With(kFullDealItem, {{"ContraBrokerID", "66"}, {"ContraBrokerName", "对手经纪"}})},
                    ItemCase{"USHistoryDealHasNoCounterparty", 7012, kFullDealItem}),
    [](const auto& info) { return info.param.name; });

// The inputs are the host's doubles; costPrice and plRatio are the integers expected in the reply,
// written as texts.
struct ScaleCase {
    std::string name;
    double cost;
    double ratio;
    std::string costPrice;
    std::string plRatio;
};

class TradePositionScale : public TradeQuery, public testing::WithParamInterface<ScaleCase> {};

TEST_P(TradePositionScale, CostIsInThousandthsAndRatioInHundredThousandthsRoundedHalfAwayFromZero) {
    const ScaleCase& c = GetParam();
    for (int protocol : {6009, 7009}) {
        SCOPED_TRACE(protocol);
        // The HK query of env 1 runs before any unlock and the US one needs it, so the order of
        // the two protocols in the loop matters.
        if (protocol == 7009) Unlock();
        const int cookie = Query(protocol, 1, 8);
        ASSERT_NE(cookie, 0);
        // Cost and ratio travel in one record, so each case checks both scales at once: 12.3456
        // times 1000 gives 12346, and -0.0125 times 100000 gives -1250.
        AnswerList<HostPositionRecord>(protocol, 1, cookie, {Position(L"00700", c.ratio, true, c.cost)});
        EXPECT_EQ(Read(), ListReply(protocol, protocol < 7000 ? 1 : 0, 8,
                                    {PositionItem("00700", c.plRatio, true, c.costPrice)}));
    }
}

// Neither NaN nor infinity has an integer value, and casting them to an integer is undefined in
// C++, so the conversion has to settle them before any cast.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Half a unit goes away from zero: 0.0005 is 0.5 thousandths and gives 1, -0.0005 gives -1, while
// 0.00049 gives 0. 0.29 has no exact binary form, so cutting off instead of rounding could turn
// 29000 into 28999. 3e6 times 1000 and 3e4 times 100000 are both 3000000000, beyond the largest
// 32-bit integer 2147483647, and stop there; the negative side stops at -2147483648. NaN has no
// side to go to and reads 0.
INSTANTIATE_TEST_SUITE_P(
    Values, TradePositionScale,
    testing::Values(ScaleCase{"CostRoundsUp", 12.3456, -0.0125, "12346", "-1250"},
                    ScaleCase{"HalfUpGoesAway", 0.0005, 0.000005, "1", "1"},
                    ScaleCase{"HalfDownGoesAway", -0.0005, -0.000005, "-1", "-1"},
                    ScaleCase{"BelowHalfGoesToZero", 0.00049, 0.0000049, "0", "0"},
                    ScaleCase{"RatioOfTwentyNinePercent", 1.0, 0.29, "1000", "29000"},
                    ScaleCase{"BeyondInt32Saturates", 3e6, 3e4, "2147483647", "2147483647"},
                    ScaleCase{"BelowInt32Saturates", -3e6, -3e4, "-2147483648", "-2147483648"},
                    ScaleCase{"InfinitySaturates", kInfinity, -kInfinity, "2147483647", "-2147483648"},
                    ScaleCase{"NaNReadsZero", kNaN, kNaN, "0", "0"}),
    [](const auto& info) { return info.param.name; });

// ---- position filters ------------------------------------------------------------------------------------

// Types in the simulated market: 00700 and 00005 equities (3), 02800 a fund (4), 13999 a warrant (5); 09988
// is no stock of it and the empty code none at all, so their types cannot be read.
struct HeldPosition {
    const wchar_t* code;
    // The host's fraction. The item and the filter bounds use hundred thousandths, so 0.05 here is
    // 5000 in ratioText.
    double ratio;
    // False makes a position fail any ratio bound, whatever its ratio is.
    bool valid;
    const char* codeText;
    const char* ratioText;
};
// The last two have ratios that would pass a minimum of 0 but are marked invalid, which separates
// the test of the flag from the test of the value. The first four are valid and cover a positive,
// a negative and a zero ratio.
const std::vector<HeldPosition> kHeld = {
    {L"00700", 0.05, true, "00700", "5000"}, {L"02800", -0.02, true, "02800", "-2000"},
    {L"13999", 0.0, true, "13999", "0"},     {L"09988", 0.1, true, "09988", "10000"},
    {L"", 0.3, false, "", "30000"},          {L"00005", 0.01, false, "00005", "1000"},
};

// Keeps the order of kHeld, which is the order the replies must show as well.
std::vector<HostPositionRecord> HeldRecords() {
    std::vector<HostPositionRecord> records;
    for (const HeldPosition& held : kHeld) records.push_back(Position(held.code, held.ratio, held.valid));
    return records;
}

// The outer loop runs over kHeld, so the items come out in the host's order however the codes are
// arranged. A code named twice would give its item twice, so the expected lists name each code
// once.
std::vector<Fields> HeldItems(const std::vector<std::string>& codes) {
    std::vector<Fields> items;
    for (const HeldPosition& held : kHeld)
        for (const std::string& code : codes)
            if (code == held.codeText)
                items.push_back(PositionItem(held.codeText, held.ratioText, held.valid));
    return items;
}

// The four filters are the raw texts of the request. An empty text sets no filter. The ratio
// bounds are in the scaled units of the reply, so "5000" means 0.05.
struct PositionFilterCase {
    std::string name;
    std::string stockType;
    std::string stockCode;
    std::string ratioMin;
    std::string ratioMax;
    std::vector<std::string> listed;  // in the host's order
};

// Must name the code of each entry of kHeld; a position added there is missing from the unfiltered
// expectations until it is added here too.
const std::vector<std::string> kAllHeld = {"00700", "02800", "13999", "09988", "", "00005"};

class TradePositionFilter : public TradeQuery, public testing::WithParamInterface<PositionFilterCase> {};

TEST_P(TradePositionFilter, ThePositionsListedAreThoseThatPassEveryGivenTest) {
    const PositionFilterCase& c = GetParam();
    // The four filter members are written even when empty, so the case without filters also shows
    // that empty texts filter nothing.
    Fields body = With(QueryBody(6009, 1, 12), {{"StockType", c.stockType},
                                                {"StockCode", c.stockCode},
                                                {"PLRatioMin", c.ratioMin},
                                                {"PLRatioMax", c.ratioMax}});
    const int cookie = Query(6009, body);
    ASSERT_NE(cookie, 0);
    // The host answers with all six positions whatever was asked: the choice is made by the
    // plugin, not by the host.
    AnswerList<HostPositionRecord>(6009, 1, cookie, HeldRecords());
    EXPECT_EQ(Read(), ListReply(6009, 1, 12, HeldItems(c.listed)));
}

// A type that cannot be read passes a type filter and an empty code passes a code filter, so 09988
// and "" turn up beside the plain matches. A zero anywhere in the type list lifts that filter,
// while a blank code list still filters. The last case runs through all tests: type 3 leaves
// 00700, 09988, "" and 00005; the codes remove 00005; the minimum 6000 removes 00700 with 5000 and
// "" with its invalid ratio, so 09988 with 10000 remains.
INSTANTIATE_TEST_SUITE_P(
    Filters, TradePositionFilter,
    testing::Values(
        PositionFilterCase{"NoFilterListsAll", "", "", "", "", kAllHeld},
        PositionFilterCase{"TypeZeroListsAll", "0", "", "", "", kAllHeld},
        PositionFilterCase{"TypeListHoldingZeroListsAll", "1,0", "", "", "", kAllHeld},
        PositionFilterCase{"TypeWithoutDigitsReadsZeroAndListsAll", "abc", "", "", "", kAllHeld},
        PositionFilterCase{"BlankTypeItemReadsZeroAndListsAll", "4, ,5", "", "", "", kAllHeld},
        PositionFilterCase{"EquitiesAndUnreadableTypes", "3", "", "", "", {"00700", "09988", "", "00005"}},
        PositionFilterCase{
            "TwoTypesWithBlanksAndEmptyItems", ",4 ,,5,", "", "", "", {"02800", "13999", "09988", ""}},
        PositionFilterCase{
            "TwoCodesTrimmedAndTheEmptyCode", "", " 00700 , 02800\t", "", "", {"00700", "02800", ""}},
        PositionFilterCase{"CodesAreExact", "", "0070,700", "", "", {""}},
        PositionFilterCase{"BlankCodesLeaveOnlyTheEmptyCode", "", " , ", "", "", {""}},
        PositionFilterCase{"RatioMinZeroNeedsAValidRatio", "", "", "0", "", {"00700", "13999", "09988"}},
        PositionFilterCase{"RatioMaxOnly", "", "", "", "-1", {"02800"}},
        PositionFilterCase{"RatioBothBoundsIncluded", "", "", "-2000", "0", {"02800", "13999"}},
        PositionFilterCase{"RatioMinAboveMaxListsNothing", "", "", "5000", "0", {}},
        PositionFilterCase{"RatioThatIsNoNumberReadsZero", "", "", "abc", "", {"00700", "13999", "09988"}},
        PositionFilterCase{"RatioWithLeadingBlanksAndSign", "", "", "  +5000", "", {"00700", "09988"}},
        PositionFilterCase{
            "RatioBeyondInt32Saturates", "", "", "", "99999999999", {"00700", "02800", "13999", "09988"}},
        PositionFilterCase{"EveryTestTogether", "3", "00700,09988", "6000", "", {"09988"}}),
    [](const auto& info) { return info.param.name; });

// The US codes are looked up in the US market: QLTX is an equity there, so a fund filter drops it.
TEST_F(TradeQuery, USPositionTypesAreReadInTheUSMarket) {
    Unlock();
    const int cookie = Query(7009, With(QueryBody(7009, 0, 3), {{"StockType", "4"}}));
    ASSERT_NE(cookie, 0);
    // ZZZZ stays in the list under a fund filter because a type that cannot be read passes, as
    // with 09988 in the HK cases.
    AnswerList<HostPositionRecord>(7009, 0, cookie,
                                   {Position(L"QLTX", 0.0, true), Position(L"ZZZZ", 0.0, true)});
    EXPECT_EQ(Read(), ListReply(7009, 0, 3, {PositionItem("ZZZZ", "0", true)}));
}

// Count 0 or less, or no records at all, list nothing.
TEST_F(TradeQuery, APositionAnswerWithoutRecordsListsNothing) {
    const std::vector<HostPositionRecord> held = HeldRecords();
    // The third answer claims three records but has no array, so the count alone must not lead to
    // reading. The first two have an array that must be left alone.
    const std::vector<std::pair<int, const HostPositionRecord*>> answers = {
        {0, held.data()}, {-1, held.data()}, {3, nullptr}};
    for (const auto& [count, records] : answers) {
        SCOPED_TRACE(count);
        // An answer uses up its request, so each round sends a new query.
        const int cookie = Query(6009, 1, 4);
        ASSERT_NE(cookie, 0);
        // Called directly, because AnswerList would derive the count from the vector and could not
        // produce these mismatches.
        AnswerHK([&](ITradeCallBack_HK& hk) { hk.OnQueryPositionList(1, cookie, count, records); });
        EXPECT_EQ(Read(), ListReply(6009, 1, 4, {}));
    }
}

// The rig with a host that gives out no quote data, so the type of a stock cannot be looked up.
class TradeQueryWithoutQuotes : public TradeQuery {
protected:
    void SetUp() override {
        // Has to come before the base SetUp, so that the service is already withheld when the rig
        // is brought up.
        m_plugin.Host().CoreObject().Withhold(hostsim::HostService::QuoteData, true);
        TradeQuery::SetUp();
    }
};

TEST_F(TradeQueryWithoutQuotes, ATypeFilterPassesEveryPositionWhenTheHostHasNoQuoteData) {
    const int cookie = Query(6009, With(QueryBody(6009, 1, 5), {{"StockType", "3"}}));
    ASSERT_NE(cookie, 0);
    // With quote data the same filter would list four of these six positions. Without it, 02800
    // and 13999 pass too, since no type can be read.
    AnswerList<HostPositionRecord>(6009, 1, cookie, HeldRecords());
    EXPECT_EQ(Read(), ListReply(6009, 1, 5, HeldItems(kAllHeld)));
}

// ---- order and history filters ---------------------------------------------------------------------------

std::vector<HostOrderRecord> TodaysOrders() {
    // The arguments are the order id, the status and the code. Status 3 occurs twice with
    // different codes, so that a status and a code filter together can be told from either alone;
    // order 14 has the empty code, which passes any code filter.
    return {e2e::MakeOrder(11, 0, L"00700"), e2e::MakeOrder(12, 3, L"00700"), e2e::MakeOrder(13, 7, L"02800"),
            e2e::MakeOrder(14, 22, L""), e2e::MakeOrder(15, 3, L"13999")};
}

// Builds the expected item from the record itself, so these tests check which orders are listed;
// the field values are pinned down by the item tests above.
Fields OrderItem(const HostOrderRecord& order, int protocol) {
    Fields item = {{"DealtAvgPrice", "0"},
                   {"DealtQty", std::to_string(order.DealtQty)},
                   {"ErrCode", std::to_string(order.ErrCode)},
                   {"LocalID", std::to_string(order.LocalID)},
                   {"OrderID", std::to_string(order.OrderID)},
                   {"OrderSide", std::to_string(order.OrderSide)},
                   {"OrderType", std::to_string(order.OrderType)},
                   {"Price", std::to_string(order.Price)},
                   {"Qty", std::to_string(order.Qty)},
                   {"Status", std::to_string(order.Status)},
                   {"StockCode", e2e::Utf8Of(order.StockCode)},
                   {"StockName", e2e::Utf8Of(order.StockName)},
                   {"SubmitedTime", std::to_string(order.SubmitedTime)},
                   {"UpdatedTime", std::to_string(order.UpdatedTime)}};
    // The order history of both markets lacks these two members, and the US history lacks ErrCode
    // too, as in the table of item cases.
    if (protocol % 1000 == 11) item = Without(item, {"LocalID", "DealtAvgPrice"});
    if (protocol == 7011) item.erase("ErrCode");
    return item;
}

// Like HeldItems: the orders drive the outer loop, so the result keeps the host's order, and an id
// that no order has adds nothing.
std::vector<Fields> OrderItems(const std::vector<long long>& ids, int protocol) {
    std::vector<Fields> items;
    for (const HostOrderRecord& order : TodaysOrders())
        for (long long id : ids)
            if (id == order.OrderID) items.push_back(OrderItem(order, protocol));
    return items;
}

struct OrderFilterCase {
    std::string name;
    std::string orderId;  // empty: today's queries get "0"; the history queries have none
    std::string statuses;
    std::string codes;
    // The ids of the orders expected in the reply, compared with OrderID.
    std::vector<long long> listed;
    bool history = false;  // also for the history order queries (which have no OrderID)
};

class TradeOrderFilter : public TradeQuery, public testing::WithParamInterface<OrderFilterCase> {};

TEST_P(TradeOrderFilter, TheOrdersListedAreThoseThatPassEveryGivenTest) {
    const OrderFilterCase& c = GetParam();
    // The requests use env 0, real trading, which is refused while locked. It also makes the
    // replies of both markets show EnvType 0, so one expectation serves all protocols.
    Unlock();
    std::vector<int> protocols = {6008, 7008};
    // Cases that rest on an order id stay with today's queries, since the history has no such
    // filter and would list more.
    if (c.history) protocols.insert(protocols.end(), {6011, 7011});
    for (int protocol : protocols) {
        SCOPED_TRACE(protocol);
        Fields body =
            With(QueryBody(protocol, 0, 9), {{"StatusFilterStr", c.statuses}, {"StockCode", c.codes}});
        // "0" stands for no order id. The history bodies are left without the member.
        if (protocol % 1000 == 8) body["OrderID"] = c.orderId.empty() ? "0" : c.orderId;
        const int cookie = Query(protocol, body);
        ASSERT_NE(cookie, 0);
        AnswerList<HostOrderRecord>(protocol, 0, cookie, TodaysOrders());
        EXPECT_EQ(Read(), ListReply(protocol, 0, 9, OrderItems(c.listed, protocol)));
    }
}

// Zero is the one order id that filters nothing: -13 is taken as an id that no order has. Twenty
// nines exceed the 64-bit maximum 9223372036854775807 and end as another id without an order. A
// status text without digits is status 0 and finds order 11, but empty items between commas are
// dropped, so ",,22,," does not bring in order 11. For " 13999" with status 3, the code leaves 14
// and 15, and the status then removes 14 with its 22.
INSTANTIATE_TEST_SUITE_P(
    Filters, TradeOrderFilter,
    testing::Values(
        OrderFilterCase{"NoFilterListsAllInTheHostsOrder", "", "", "", {11, 12, 13, 14, 15}, true},
        OrderFilterCase{"OneOrderId", "13", "", "", {13}},
        OrderFilterCase{"AnOrderIdTheHostDidNotList", "99", "", "", {}},
        OrderFilterCase{"ANegativeOrderId", "-13", "", "", {}},
        OrderFilterCase{"AnOrderIdBeyondInt64Saturates", "99999999999999999999", "", "", {}},
        OrderFilterCase{"TwoStatusesWithABlank", "", "3, 7", "", {12, 13, 15}, true},
        OrderFilterCase{"AStatusWithoutDigitsIsStatusZero", "", "x", "", {11}, true},
        OrderFilterCase{"EmptyStatusItemsAreSkipped", "", ",,22,,", "", {14}, true},
        OrderFilterCase{"CodesTrimmedAndTheEmptyCode", "", "", " 00700 , 02800 ", {11, 12, 13, 14}, true},
        OrderFilterCase{"StatusAndCodeTogether", "", "3", " 13999", {15}, true},
        OrderFilterCase{"EveryTestTogether", "12", "3,0", "00700", {12}}),
    [](const auto& info) { return info.param.name; });

// The codes are the text of the StockCode filter, and listed applies to the history protocols
// alone.
struct DealCodeCase {
    std::string name;
    std::string codes;
    std::vector<long long> listed;  // deal ids
};

class TradeHisDealFilter : public TradeQuery, public testing::WithParamInterface<DealCodeCase> {};

// Today's deals are never filtered; past deals only by code.
TEST_P(TradeHisDealFilter, PastDealsAreListedByCodeAndTodaysDealsAllOfThem) {
    const DealCodeCase& c = GetParam();
    // The second argument is the deal id, which the cases list. The first deal keeps the code it
    // was made with, which the case ",00700,," matches.
    std::vector<HostDealRecord> deals = {e2e::MakeDeal(1, 21, 100), e2e::MakeDeal(2, 22, 200),
                                         e2e::MakeDeal(3, 23, 300)};
    CopyText(deals[1].StockCode, HOST_CODE_UNITS, L"02800");
    // A deal with the empty code passes any code filter, so 23 appears in the expected list of
    // each case.
    CopyText(deals[2].StockCode, HOST_CODE_UNITS, L"");
    // The expected item of one deal. Price, side, names and time are fixed texts, since the deals
    // made above share them.
    const auto item = [](const HostDealRecord& deal, bool contra) {
        Fields fields = {{"DealID", std::to_string(deal.DealID)},
                         {"OrderID", std::to_string(deal.OrderID)},
                         {"OrderSide", "0"},
                         {"Price", "350000"},
                         {"Qty", std::to_string(deal.Qty)},
                         {"StockCode", e2e::Utf8Of(deal.StockCode)},
                         {"StockName", "腾华控股"},
                         {"Time", "1700000100"}};
        if (contra) fields.insert({{"ContraBrokerID", "7"}, {"ContraBrokerName", "对手经纪"}});
        return fields;
    };
    Unlock();
    // The queries of today's deals get the StockCode member as well and have to ignore it: with "
    // 02800 " they still list 21, while the history lists 22 and 23.
    for (int protocol : {6012, 7012, 6010, 7010}) {
        SCOPED_TRACE(protocol);
        const int cookie = Query(protocol, With(QueryBody(protocol, 0, 6), {{"StockCode", c.codes}}));
        ASSERT_NE(cookie, 0);
        AnswerList<HostDealRecord>(protocol, 0, cookie, deals);
        std::vector<Fields> listed;
        for (const HostDealRecord& deal : deals) {
            // Either a today's query, which wants them all, or a deal id that the case names.
            const bool wanted = protocol % 1000 == 10 ||
                                std::find(c.listed.begin(), c.listed.end(), deal.DealID) != c.listed.end();
            if (wanted) listed.push_back(item(deal, protocol == 6012));
        }
        EXPECT_EQ(Read(), ListReply(protocol, 0, 6, listed));
    }
}

// "0070" is a prefix of 00700 but does not match it, which leaves deal 23 with its empty code.
INSTANTIATE_TEST_SUITE_P(Filters, TradeHisDealFilter,
                         testing::Values(DealCodeCase{"NoCodeListsAll", "", {21, 22, 23}},
                                         DealCodeCase{"OneCodeAndTheEmptyCode", " 02800 ", {22, 23}},
                                         DealCodeCase{"CodesAreExact", "0070", {23}},
                                         DealCodeCase{"EmptyItemsAreSkipped", ",00700,,", {21, 23}}),
                         [](const auto& info) { return info.param.name; });

// ---- the account -----------------------------------------------------------------------------------------

struct AccountCase {
    // The request's env and the answer's env are separate so that a case can make them differ and
    // show which one the reply uses. A false record makes the host answer with a null pointer.
    std::string name;
    int protocol;
    int requestEnv;
    int answerEnv;
    int err;
    bool record;
    std::string reply;
};

// Filled by position, so the numbers follow the order of the record's fields, and 1 to 9 show any
// mix-up. The last is negative to show that a sign survives.
const HostAccInfoRecord kFigures = {1, 2, 3, 4, 5, 6, 7, 8, 9, -10};
const Fields kFigureFields = {{"Power", "1"}, {"ZCJZ", "2"},   {"ZQSZ", "3"}, {"XJJY", "4"},
                              {"KQXJ", "5"},  {"DJZJ", "6"},   {"ZSJE", "7"}, {"ZGJDE", "8"},
                              {"YYJDE", "9"}, {"GPBZJ", "-10"}};

// The reply body of kFigures; env is the one the reply is to show, which need not be the
// request's.
Fields Figures(int env, int cookie) {
    return With(kFigureFields, {{"EnvType", std::to_string(env)}, {"Cookie", std::to_string(cookie)}});
}

class TradeAccountAnswer : public TradeQuery, public testing::WithParamInterface<AccountCase> {};

TEST_P(TradeAccountAnswer, TheReplyShowsTheHostsFiguresAndItsCode) {
    const AccountCase& c = GetParam();
    Unlock();
    const int cookie = Query(c.protocol, c.requestEnv, 17);
    ASSERT_NE(cookie, 0);
    // The host's error code is handed over together with the figures, so a case can have both an
    // error and a full record.
    AnswerAccount(c.protocol, c.answerEnv, cookie, c.record ? &kFigures : nullptr, c.err);
    EXPECT_EQ(Read(), c.reply);
}

// An HK reply takes EnvType from the answer: asked for 1 and answered with 0, it says 0. A US
// answer names none, so the reply says 0 even for a request of 1. A non-zero code goes through as
// it is, -3 as well as 1210, with one and the same text, and the figures stay in the reply. A null
// record gives zeros and no error.
INSTANTIATE_TEST_SUITE_P(
    Answers, TradeAccountAnswer,
    testing::Values(AccountCase{"HKReal", 6007, 0, 0, 0, true, TradeReply(6007, 0, "", Figures(0, 17))},
                    AccountCase{"HKEnvIsTheAnswers", 6007, 1, 0, 0, true,
                                TradeReply(6007, 0, "", Figures(0, 17))},
                    AccountCase{"HKErrorKeepsTheFigures", 6007, 1, 1, 5, true,
                                TradeReply(6007, 5, "获取信息失败!", Figures(1, 17))},
                    AccountCase{"HKNegativeErrorIsNotMapped", 6007, 1, 1, -3, true,
                                TradeReply(6007, -3, "获取信息失败!", Figures(1, 17))},
                    AccountCase{"HKWithoutRecordShowsZeros", 6007, 1, 1, 0, false,
                                TradeReply(6007, 0, "", e2e::AccountBody(1, 17))},
                    AccountCase{"USRealTradingOfEnvOneSaysZero", 7007, 1, 1, 0, true,
                                TradeReply(7007, 0, "", Figures(0, 17))},
                    AccountCase{"USError", 7007, 0, 0, 1210, true,
                                TradeReply(7007, 1210, "获取信息失败!", Figures(0, 17))}),
    [](const auto& info) { return info.param.name; });

// The US account is asked without an environment whatever EnvType the client gave.
TEST_F(TradeQuery, TheHKHostIsToldTheEnvironmentAndTheUSHostNone) {
    Unlock();
    for (const e2e::QueryProtocol& query : e2e::kQueryProtocols) {
        SCOPED_TRACE(query.name);
        // The US queries ask with EnvType 1, so an environment passed on by mistake would show up
        // as a recorded number.
        ASSERT_NE(Query(query.protocol, query.hk ? 0 : 1, 3), 0);
        const std::vector<long long> expected =
            query.hk ? std::vector<long long>{0} : std::vector<long long>{};
        // The numbers of a recorded call hold the environment for HK and are empty for the US.
        EXPECT_EQ(m_book.CallsOf(query.hostOp).back().numbers, expected);
    }
}

// ---- refusals, unlock, silence ---------------------------------------------------------------------------

struct RefusalCase {
    // err is the code the host gives with its refusal; code and desc are what the history queries
    // tell the client for it.
    std::string name;
    int err;
    long long code;
    std::string desc;
};

class TradeQueryRefusal : public TradeQuery, public testing::WithParamInterface<RefusalCase> {};

// Today's queries and the account pass no error slot: their refusals are always "发送失败".
TEST_P(TradeQueryRefusal, ARefusedQueryIsAnsweredWithItsRequestsEnvTypeAndCookie) {
    const RefusalCase& c = GetParam();
    Unlock();
    for (const e2e::QueryProtocol& query : e2e::kQueryProtocols) {
        SCOPED_TRACE(query.name);
        // Set before sending, since the refusal is the host's direct result of the call and not a
        // later callback.
        m_book.Refuse(query.hostOp, c.err);
        // Queries 11 and 12 are the history ones, which report the host's own code; for the others
        // the expectation stays 400 whatever err is.
        const bool history = query.protocol % 1000 >= 11;
        const long long code = history ? c.code : 400;
        const std::string desc = history ? c.desc : "发送失败";
        EXPECT_EQ(Query(query.protocol, 1, 23), 0);
        // Unlike a US list reply, a US error reply repeats the request's EnvType, so 1 is expected
        // for both markets.
        EXPECT_EQ(Read(), QueryError(query.protocol, code, desc, 1, 23));
    }
}

// Codes 3, 8 and 9 have a reply code and text of their own. 6, -1 and 11 have none and fall back
// to 400 with the number appended to the text, and a refusal with code 0 reads as a plain failure
// to send.
INSTANTIATE_TEST_SUITE_P(Errors, TradeQueryRefusal,
                         testing::Values(RefusalCase{"WithoutCode", 0, 400, "发送失败"},
                                         RefusalCase{"CodeNotFound", 3, 402, "请求代码没找到"},
                                         RefusalCase{"Network", 8, 503, "请求网络异常，发送失败"},
                                         RefusalCase{"BadParameters", 9, 404, "参数错误"},
                                         RefusalCase{"CodeWithoutText", 6, 400, "请求未知错误:6"},
                                         RefusalCase{"NegativeCode", -1, 400, "请求未知错误:-1"},
                                         RefusalCase{"CodeBeyondTheTable", 11, 400, "请求未知错误:11"}),
                         [](const auto& info) { return info.param.name; });

// Simulated HK trading (EnvType 1) is open; every other EnvType and every US query needs the unlock. The
// refusal shows only the Cookie.
TEST_F(TradeQuery, RealTradingAndEveryUSQueryNeedTheUnlock) {
    for (const e2e::QueryProtocol& query : e2e::kQueryProtocols) {
        // 2 and -1 name no simulated account, so they are held back like real trading; treating
        // everything but 0 as simulated would let them through.
        for (int env : {0, 1, 2, -1}) {
            SCOPED_TRACE(std::string(query.name) + " env " + std::to_string(env));
            // Counted anew for each env, because the earlier rounds of HK env 1 have already
            // reached the host.
            const std::size_t before = m_book.Count(query.hostOp);
            Send(TradeRequest(query.protocol, QueryBody(query.protocol, env, 41)));
            if (query.hk && env == 1) {
                ASSERT_TRUE(m_book.WaitForCount(query.hostOp, before + 1));
                AnswerEmpty(query.protocol, 1, m_book.CallsOf(query.hostOp).back().cookie);
                EXPECT_EQ(Read(), EmptyReply(query.protocol, 1, 41));
            } else {
                EXPECT_EQ(Read(), QueryError(query.protocol, 400, "请重新解锁！", 0, 41));
                // Checked after the refusal has been read, when the request has been dealt with,
                // so an unchanged count shows that the host was not asked.
                EXPECT_EQ(m_book.Count(query.hostOp), before);
            }
        }
    }
    // The second half repeats env 0, refused above for all queries, and now expects each to go
    // through. The other cookie, 42, keeps these replies apart from the refusals with 41.
    Unlock();
    for (const e2e::QueryProtocol& query : e2e::kQueryProtocols) {
        SCOPED_TRACE(query.name);
        const int cookie = Query(query.protocol, 0, 42);
        ASSERT_NE(cookie, 0);
        AnswerEmpty(query.protocol, 0, cookie);
        EXPECT_EQ(Read(), EmptyReply(query.protocol, 0, 42));
    }
}

TEST_F(TradeQuery, RequestsWithoutACookieOrHeaderEndInSilence) {
    // Unlocked first, so that the silence comes from the request itself; a locked query with a
    // good cookie would get the refusal to unlock.
    Unlock();
    for (const e2e::QueryProtocol& query : e2e::kQueryProtocols) {
        SCOPED_TRACE(query.name);
        const Fields body = QueryBody(query.protocol, 1, 5);
        // A cookie of 0 and an empty one, which reads as 0, count as no cookie. The third line has
        // a sound body but lacks the Version member in its header.
        std::vector<std::string> lines = {TradeRequest(query.protocol, With(body, {{"Cookie", "0"}})),
                                          TradeRequest(query.protocol, With(body, {{"Cookie", ""}})),
                                          R"({"Protocol":")" + std::to_string(query.protocol) +
                                              R"(","ReqParam":)" + e2e::JsonObject(body) + "}\r\n"};
        Fields noCookie = body;
        noCookie.erase("Cookie");
        lines.push_back(TradeRequest(query.protocol, noCookie));
        // The account and position queries read EnvType first and stop there without it.
        if (query.protocol % 1000 == 7 || query.protocol % 1000 == 9) {
            Fields noEnv = body;
            noEnv.erase("EnvType");
            lines.push_back(TradeRequest(query.protocol, noEnv));
        }
        // The lines go out together and one probe follows them, so an answer to any of them would
        // show up in the text read.
        for (const std::string& line : lines) Send(line);
        EXPECT_EQ(ReadUntilProbe(), "");
        // Silence towards the client is not enough: the request must not have reached the host
        // either.
        EXPECT_EQ(m_book.Count(query.hostOp), 0u);
    }
}

// ---- answers that match nothing --------------------------------------------------------------------------

TEST_F(TradeQuery, AnswersForNoWaitingRequestAreDropped) {
    const int cookie = Query(6008, 1, 7);
    ASSERT_NE(cookie, 0);
    // Cookie 0 and a cookie that was not given out belong to no request, so both answers must be
    // dropped without touching the waiting one.
    AnswerList<HostOrderRecord>(6008, 1, 0, TodaysOrders());
    AnswerList<HostOrderRecord>(6008, 1, cookie + 1000, TodaysOrders());
    // The answer of the other list query with the same cookie is not this query's.
    AnswerList<HostOrderRecord>(6011, 1, cookie, TodaysOrders());
    EXPECT_EQ(ReadUntilProbe(), "");
    // The true answer still finds its request, which shows that the dropped ones did not use it
    // up. Its empty list differs from the earlier answers, so the reply cannot stem from one of
    // those.
    AnswerList<HostOrderRecord>(6008, 1, cookie, {});
    EXPECT_EQ(Read(), ListReply(6008, 1, 7, {}));
    // A second answer with the same cookie comes too late, since the first has ended the request.
    AnswerList<HostOrderRecord>(6008, 1, cookie, TodaysOrders());
    EXPECT_EQ(ReadUntilProbe(), "");
}

// ---- texts passed on -------------------------------------------------------------------------------------

struct RangeCase {
    // The start and end texts are UTF-8 as the client sends them; the host texts are the same in
    // wide characters.
    std::string name;
    std::string start;
    std::string end;
    std::wstring hostStart;
    std::wstring hostEnd;
};

class TradeQueryRange : public TradeQuery, public testing::WithParamInterface<RangeCase> {};

TEST_P(TradeQueryRange, TheTimeAndDateTextsReachTheHostAsGiven) {
    const RangeCase& c = GetParam();
    Unlock();
    for (int protocol : {6008, 7008, 6011, 7011, 6012, 7012}) {
        SCOPED_TRACE(protocol);
        // Today's orders name their range start_time and end_time, the histories start_date and
        // end_date. Written under the wrong name, the text would not be the one the query reads.
        const bool today = protocol % 1000 == 8;
        const Fields body = With(QueryBody(protocol, 0, 3), {{today ? "start_time" : "start_date", c.start},
                                                             {today ? "end_time" : "end_date", c.end}});
        const int cookie = Query(protocol, body);
        ASSERT_NE(cookie, 0);
        const e2e::FakeTradeCall call = m_book.CallsOf(e2e::QueryOf(protocol).hostOp).back();
        EXPECT_EQ(call.text, c.hostStart);
        EXPECT_EQ(call.text2, c.hostEnd);
        // The answer closes the request before the next protocol is tried, so nothing is left to
        // time out later.
        AnswerEmpty(protocol, 0, cookie);
        EXPECT_EQ(Read(), ListReply(protocol, 0, 3, {}));
    }
}

// The texts are not examined: words that are no time and Chinese characters arrive unchanged, and
// an empty range arrives as two empty texts.
INSTANTIATE_TEST_SUITE_P(Texts, TradeQueryRange,
                         testing::Values(RangeCase{"DateAndTime", "2024-01-02 09:30:00", "15:00:00",
                                                   L"2024-01-02 09:30:00", L"15:00:00"},
                                         RangeCase{"Empty", "", "", L"", L""},
                                         RangeCase{"NoTimeAtAll", "not a time", "今天", L"not a time",
                                                   L"今天"}),
                         [](const auto& info) { return info.param.name; });

// ---- time-outs -------------------------------------------------------------------------------------------

// Every query waits 8 s for its answer, HK positions 10 s. An HK position query answered after the others
// have timed out is still answered; one answered after its own 502 is not. Heartbeats are skipped.
TEST_F(TradeQuery, EachQueryTimesOutAfterItsOwnTimeAndLateAnswersAreDropped) {
    Unlock();
    // Taken before the first query, so the time measured is at least as long as any query has
    // waited. The lower bounds checked below therefore hold even when sending is slow.
    const auto start = std::chrono::steady_clock::now();
    // The protocol number doubles as the client's cookie, so each 502 can be matched to its query
    // whatever the order of arrival.
    for (const e2e::QueryProtocol& query : e2e::kQueryProtocols)
        ASSERT_NE(Query(query.protocol, 1, query.protocol), 0) << query.name;
    // A second HK position query, with cookie 2. It stays open while the others run out, and is
    // answered after 8 s but before its own 10 s.
    const int answeredLate = Query(6009, 1, 2);
    ASSERT_NE(answeredLate, 0);
    const auto elapsedMs = [&] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
            .count();
    };
    // Returns the next message whose protocol begins with 6 or 7 and passes over the rest. The
    // wait of 13 s is longer than the longest time-out, so an empty text means that no reply came
    // at all.
    const auto nextTradeReply = [&]() -> std::string {
        for (auto message = Client().ReadMessage(std::chrono::seconds(13)); message;
             message = Client().ReadMessage(std::chrono::seconds(13)))
            if (message->find(R"("Protocol":"6)") != std::string::npos ||
                message->find(R"("Protocol":"7)") != std::string::npos)
                return *message;
        return {};
    };
    std::vector<std::string> timedOut;
    // Twelve queries were sent in the loop; all but 6009 run out after 8 s, which makes eleven
    // replies.
    for (int i = 0; i < 11; ++i) {
        timedOut.push_back(nextTradeReply());
        EXPECT_GT(elapsedMs(), 8000);
    }
    // All eleven have come before the HK position queries are due at 10 s, so the two time-outs
    // cannot have been mixed up.
    EXPECT_LT(elapsedMs(), 10000);
    for (const e2e::QueryProtocol& query : e2e::kQueryProtocols) {
        if (query.protocol == 6009) continue;
        // The US replies echo the request's EnvType.
        const std::string expected = QueryError(query.protocol, 502, "协议超时", 1, query.protocol);
        // Searched rather than compared in order, since queries sent almost together may time out
        // in any order.
        EXPECT_NE(std::find(timedOut.begin(), timedOut.end(), expected), timedOut.end()) << query.name;
    }
    // The answers that come after the 502 find no request.
    AnswerEmpty(6008, 1, m_book.CallsOf("QueryOrderList").back().cookie);
    // Together with the late order answer above, this must stay without effect: were either passed
    // on, it would come ahead of the position reply expected next.
    AnswerEmpty(7007, 0, m_book.CallsOf("USQueryAccInfo").back().cookie);
    AnswerList<HostPositionRecord>(6009, 1, answeredLate, {});
    EXPECT_EQ(nextTradeReply(), ListReply(6009, 1, 2, {}));
    // The first position query was left unanswered and now gets its 502, which also shows that
    // answering the second did not end the first.
    EXPECT_EQ(nextTradeReply(), QueryError(6009, 502, "协议超时", 1, 6009));
    EXPECT_GT(elapsedMs(), 10000);
    // front() is the position query that has just timed out; back() would be the one already
    // answered.
    AnswerList<HostPositionRecord>(6009, 1, m_book.CallsOf("QueryPositionList").front().cookie, {});
    EXPECT_EQ(ReadUntilProbe(), "");
}

// ---- bad input -------------------------------------------------------------------------------------------

// What an integer member reads from a bad value: nothing (the member fails) or the number.
std::optional<int> IntegerOf(const BadValue& value) {
    // An empty json stands for a member left out, and anything that does not begin with a quote is
    // no JSON text. Neither can be read as an integer.
    if (value.json.empty() || value.json.front() != '"') return std::nullopt;
    // A number beyond 32 bits stops at 2147483647, and a negative one is kept as it is. The
    // remaining texts hold no usable number and read 0.
    if (value.name == "Huge") return std::numeric_limits<std::int32_t>::max();
    if (value.name == "Negative") return -5;
    return 0;
}

// Writes the request by hand, because a bad value may be something other than a quoted text. The
// chosen member gets the raw json of the value; the others are quoted without escaping, so the
// body's texts must need none.
std::string RequestWith(int protocol, const Fields& body, const std::string& key, const BadValue& value) {
    std::string members;
    for (const auto& [member, text] : body) {
        const std::string json = member == key ? value.json : "\"" + text + "\"";
        // A value with empty json drops the member altogether, and the comma below depends on what
        // has been written so far, so leaving out the first member still gives valid JSON.
        if (json.empty()) continue;
        if (!members.empty()) members += ',';
        members += '"';
        members += member;
        members += "\":";
        members += json;
    }
    return e2e::QuoteRequest(protocol, members) + "\r\n";
}

// Every member of every query given each bad value. A Cookie that does not read ends the request in
// silence, and so does an EnvType that does not read where it is required (account and positions), since
// the reading stops before the Cookie; an EnvType that is optional reads 0 then. Texts that are no JSON
// text read as empty. Whatever reads goes to the host and its answer reaches the client.
TEST_F(TradeQuery, EveryMemberOfEveryQueryGivenABadValueIsReadOrEndsInSilence) {
    // A bad EnvType can read as 0, -5 or 2147483647, all of which would be refused while locked.
    Unlock();
    for (const e2e::QueryProtocol& query : e2e::kQueryProtocols) {
        const bool envRequired = query.protocol % 1000 == 7 || query.protocol % 1000 == 9;
        const Fields body = QueryBody(query.protocol, 1, 7);
        // The members come from the usual body, so a member added to QueryBody is tried here
        // without further work.
        for (const auto& [key, unused] : body) {
            for (const BadValue& value : kBadValues) {
                SCOPED_TRACE(std::string(query.name) + " " + key + " " + value.name);
                int env = 1;
                int cookie = 7;
                bool silent = false;
                if (key == "Cookie") {
                    // A cookie that reads 0 is as good as none. -5 and 2147483647 are valid
                    // cookies and must come back in the reply.
                    silent = !IntegerOf(value) || *IntegerOf(value) == 0;
                    cookie = IntegerOf(value).value_or(0);
                } else if (key == "EnvType") {
                    // When EnvType is optional and does not read, the request goes on with 0,
                    // which the HK host is then told.
                    silent = envRequired && !IntegerOf(value);
                    env = IntegerOf(value).value_or(0);
                }
                // The book keeps the calls of all earlier rounds, so both the silent and the
                // answered case compare with this count and not with zero.
                const std::size_t before = m_book.Count(query.hostOp);
                Send(RequestWith(query.protocol, body, key, value));
                if (silent) {
                    EXPECT_EQ(ReadUntilProbe(), "");
                    EXPECT_EQ(m_book.Count(query.hostOp), before);
                    continue;
                }
                ASSERT_TRUE(m_book.WaitForCount(query.hostOp, before + 1));
                const e2e::FakeTradeCall call = m_book.CallsOf(query.hostOp).back();
                EXPECT_EQ(call.numbers, query.hk ? std::vector<long long>{env} : std::vector<long long>{});
                const bool range = key.starts_with("start_") || key.starts_with("end_");
                if (range) {
                    // Takes the text between the quotes as it stands, without undoing JSON
                    // escapes, so this expectation suits values that contain none. A value that is
                    // no JSON text leaves the host an empty range text.
                    const std::wstring given =
                        value.json.starts_with("\"")
                            ? Utf8ToWide(value.json.substr(1, value.json.size() - 2).c_str())
                            : std::wstring();
                    EXPECT_EQ(key.starts_with("start_") ? call.text : call.text2, given);
                }
                AnswerEmpty(query.protocol, env, call.cookie);
                // The HK answer carries the env that was read, and the reply repeats it; the US
                // reply shows 0 whatever the request said.
                EXPECT_EQ(Read(), EmptyReply(query.protocol, query.hk ? env : 0, cookie));
            }
        }
    }
}

// A request whose ReqParam is missing or no object reads no Cookie.
TEST_F(TradeQuery, AQueryWithoutAnObjectForItsParametersEndsInSilence) {
    Unlock();
    for (const e2e::QueryProtocol& query : e2e::kQueryProtocols) {
        SCOPED_TRACE(query.name);
        // The header is complete, with Version and Protocol, so that the parameters are the one
        // thing wrong with the request.
        const std::string head = R"({"Version":"1","Protocol":")" + std::to_string(query.protocol) + "\"";
        // In order: no ReqParam at all, null, a text, and an array. The array holds an object with
        // a good cookie, which must not be looked into.
        for (const char* param :
             {"", R"(,"ReqParam":null)", R"(,"ReqParam":"7")", R"(,"ReqParam":[{"Cookie":"7"}])"})
            Send(head + param + "}\r\n");
        EXPECT_EQ(ReadUntilProbe(), "");
        EXPECT_EQ(m_book.Count(query.hostOp), 0u);
    }
}

}  // namespace
