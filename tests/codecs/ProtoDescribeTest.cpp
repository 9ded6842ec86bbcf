// The descriptions of field tables that the protocol reference is written from: every row with its key,
// type, required flag and wanted-field number, arrays with their elements, and the engine's reply rule.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "selvane/codecs/ProtoParseBase.h"
#include "selvane/codecs/quote/ProtoGearPrice.h"
#include "selvane/codecs/quote/ProtoGlobalState.h"
#include "selvane/codecs/quote/ProtoHisKLPoints.h"
#include "selvane/codecs/quote/ProtoSnapshot.h"
#include "selvane/codecs/quote/ProtoTradeDate.h"
#include "selvane/codecs/trade/ProtoPlaceOrder.h"

namespace {

// Copies the keys into strings of their own, so whole lists can be compared in order with one
// expectation.
std::vector<std::string> Keys(const ProtoFieldInfoList& rows) {
    std::vector<std::string> keys;
    for (const ProtoFieldInfo& row : rows) keys.emplace_back(row.key);
    return keys;
}

// Returns a reference into the given list, which therefore has to outlive it; the tests keep each
// description in a named variable for this reason. The search is linear and the first row with the
// key wins.
const ProtoFieldInfo& Row(const ProtoFieldInfoList& rows, const std::string& key) {
    for (const ProtoFieldInfo& row : rows)
        if (row.key == key) return row;
    // Static, so the returned reference stays valid after the call. The failure recorded below
    // does not stop the test: the caller goes on with an empty row and may report further
    // mismatches.
    static const ProtoFieldInfo kMissing{};
    ADD_FAILURE() << "no row " << key;
    return kMissing;
}

TEST(ProtoDescribeTest, RowsComeInTableOrderWithTheirTypes) {
    // The codec is built without any record, so describing a message needs no request or reply to
    // point at.
    const ProtoMessageInfo gears = CProtoGearPrice().Describe();
    EXPECT_EQ(Keys(gears.request), (std::vector<std::string>{"Num", "Market", "StockCode"}));
    EXPECT_EQ(Row(gears.request, "Num").type, FLD_INT32);
    EXPECT_EQ(Row(gears.request, "StockCode").type, FLD_STRING);
    EXPECT_FALSE(Row(gears.request, "Num").optional);
}

TEST(ProtoDescribeTest, AnArrayOfItemsListsTheItemRows) {
    const ProtoMessageInfo gears = CProtoGearPrice().Describe();
    // The reply holds one GearArr row, and the keys of a single level sit one step down in its
    // items.
    const ProtoFieldInfo& levels = Row(gears.reply, "GearArr");
    EXPECT_EQ(levels.type, FLD_ARRAY);
    EXPECT_EQ(levels.elementType, FLD_OBJECT);
    EXPECT_EQ(Keys(levels.items), (std::vector<std::string>{"BuyPrice", "BuyOrder", "BuyVol", "SellPrice",
                                                            "SellOrder", "SellVol"}));
    EXPECT_EQ(Row(levels.items, "BuyVol").type, FLD_INT64);
}

TEST(ProtoDescribeTest, AnArrayOfTextsHasNoItemRows) {
    const ProtoMessageInfo dates = CProtoTradeDate().Describe();
    const ProtoFieldInfo& days = Row(dates.reply, "TradeDateArr");
    EXPECT_EQ(days.elementType, FLD_STRING);
    // Text elements have no keys of their own, so the element type alone describes them and the
    // item list stays empty.
    EXPECT_TRUE(days.items.empty());
}

TEST(ProtoDescribeTest, OptionalRowsAreMarked) {
    const ProtoMessageInfo state = CProtoGlobalState().Describe();
    const ProtoMessageInfo order = CProtoPlaceOrder().Describe();
    EXPECT_TRUE(Row(state.request, "StateType").optional);
    EXPECT_TRUE(Row(order.request, "PriceMode").optional);
    // A required row from the same table as PriceMode shows that the flag belongs to the row, not
    // to the whole message.
    EXPECT_FALSE(Row(order.request, "Qty").optional);
}

TEST(ProtoDescribeTest, NestedItemsKeepTheirWantedFieldNumbers) {
    const ProtoMessageInfo points = CProtoHisKLPoints().Describe();
    // The numbers are checked two arrays deep, stocks and then their lines, so they have to
    // survive both levels of nesting. TimePoint carries 0, while Time and ChangeRate carry 1 and
    // 10.
    const ProtoFieldInfo& stocks = Row(points.reply, "StockHistoryKLArr");
    const ProtoFieldInfo& klines = Row(stocks.items, "HistoryKLArr");
    EXPECT_EQ(Row(klines.items, "TimePoint").select, 0);
    EXPECT_EQ(Row(klines.items, "Time").select, 1);
    EXPECT_EQ(Row(klines.items, "ChangeRate").select, 10);
}

// The name becomes part of the test's name, so it must be unique and hold only letters and digits.
// The description is held by value and does not depend on the temporary codec it came from.
struct EngineCase {
    const char* name;
    ProtoMessageInfo message;
    ProtoEngine engine;
    bool errorsCarryBody;
};

class ProtoEngineDescribeTest : public testing::TestWithParam<EngineCase> {};

TEST_P(ProtoEngineDescribeTest, NamesItsEngineAndErrorReplyRule) {
    const EngineCase& c = GetParam();
    EXPECT_EQ(c.message.engine, c.engine);
    EXPECT_EQ(c.message.errorsCarryBody, c.errorsCarryBody);
}

// The engine does not settle the error rule: the two Flat cases differ, the quote dropping the
// body on an error and the order keeping it. A reader of a description has to look at both fields.
INSTANTIATE_TEST_SUITE_P(Codecs, ProtoEngineDescribeTest,
                         testing::Values(EngineCase{"FlatQuoteErrorsAreTheHeaderAlone",
                                                    CProtoGearPrice().Describe(), ProtoEngine::Flat, false},
                                         EngineCase{"FlatOrderErrorsCarryTheBody",
                                                    CProtoPlaceOrder().Describe(), ProtoEngine::Flat, true},
                                         EngineCase{"GenericErrorsCarryTheBody", CProtoSnapshot().Describe(),
                                                    ProtoEngine::Generic, true}),
                         [](const testing::TestParamInfo<EngineCase>& info) { return info.param.name; });

TEST(ProtoDescribeTest, HeadersListTheirRowsAndTheOptionalErrDesc) {
    // The header rows are described separately: the lists of a single message, such as the request
    // of CProtoGearPrice, hold body keys only.
    EXPECT_EQ(Keys(CProtoParseBase::DescribeReqHead()), (std::vector<std::string>{"Version", "Protocol"}));
    const ProtoFieldInfoList reply = CProtoParseBase::DescribeRetHead();
    EXPECT_EQ(Keys(reply), (std::vector<std::string>{"Version", "Protocol", "ErrCode", "ErrDesc"}));
    // ErrCode is described as a 64-bit integer, although the replies carry it as text like the
    // other integers.
    EXPECT_EQ(Row(reply, "ErrCode").type, FLD_INT64);
    EXPECT_TRUE(Row(reply, "ErrDesc").optional);
    EXPECT_FALSE(Row(reply, "Protocol").optional);
}

}  // namespace
