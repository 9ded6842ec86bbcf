/*
 * Tests the cache that translates between a stock's market and code and the host's id for it. The
 * fixture creates the single cache instance over a simulated host and replaces the tick count with
 * a variable the tests move. Whether an answer came from the cache is read from the host's
 * recorder, which counts the calls that got through.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cwchar>

#include "hostsim/services/SimHost.h"
#include "hostsim/services/SimQuoteData.h"
#include "platform/TickCount.h"
#include "selvane/service/StockIDCache.h"

namespace {

class StockIDCacheTest : public testing::Test {
protected:
    void SetUp() override {
        // The source captures the fixture, so TearDown has to reset it before the fixture goes.
        platform::SetTickSourceForTest([this] { return m_now; });
        CStockIDCache::CreateInstance(&m_host.QuoteData());
    }
    void TearDown() override {
        CStockIDCache::DestroyInstance();
        platform::ResetTickSourceForTest();
    }
    std::size_t ByCodeCalls() { return m_host.Recorder().Count("IHostQuoteData::GetStockIDByCode"); }
    std::size_t InfoCalls() { return m_host.Recorder().Count("IHostQuoteData::GetStockInfo"); }

    std::uint32_t m_now = 1000;
    hostsim::SimHost m_host;
};

TEST_F(StockIDCacheTest, SecondLookupWithinTwelveHoursAsksNobody) {
    const INT64 id = CStockIDCache::GetStockID("00700", 1);
    ASSERT_NE(id, 0);
    // An entry exactly as old as the validity still counts as fresh; the next test adds one
    // millisecond and sees a second call to the host.
    m_now += CStockIDCache::kValidityMs;
    EXPECT_EQ(CStockIDCache::GetStockID("00700", 1), id);
    EXPECT_EQ(ByCodeCalls(), 1u);
}

TEST_F(StockIDCacheTest, StaleEntryIsFetchedAgain) {
    const INT64 id = CStockIDCache::GetStockID("00700", 1);
    m_now += CStockIDCache::kValidityMs + 1;
    EXPECT_EQ(CStockIDCache::GetStockID("00700", 1), id);
    EXPECT_EQ(ByCodeCalls(), 2u);
}

TEST_F(StockIDCacheTest, FreshnessSurvivesTickWrap) {
    // This is 256 ms before the wrap. Unsigned subtraction gives 0x100 - 0xFFFFFF00 = 0x200, a
    // small age, although the later tick is the smaller number.
    m_now = 0xFFFFFF00u;
    ASSERT_NE(CStockIDCache::GetStockID("00700", 1), 0);
    m_now = 0x100;  // 512 ms later, across the wrap
    CStockIDCache::GetStockID("00700", 1);
    EXPECT_EQ(ByCodeCalls(), 1u);
}

TEST_F(StockIDCacheTest, KeyAndIdLookupsMeet) {
    const INT64 id = CStockIDCache::GetStockIDW(L"QLTX", 2);
    ASSERT_NE(id, 0);
    StockKey key;
    ASSERT_TRUE(g_pStockIDCache->FindStockKey(id, &key));
    EXPECT_EQ(key.market, 2);
    EXPECT_STREQ(key.code, "QLTX");
    EXPECT_EQ(ByCodeCalls(), 1u);
}

TEST_F(StockIDCacheTest, IdLookupTakesTheHostsCode) {
    const hostsim::SimStock* stock = m_host.Universe().FindByCode(3, L"600519");
    ASSERT_NE(stock, nullptr);
    StockKey key;
    ASSERT_TRUE(g_pStockIDCache->FindStockKey(stock->id, &key));
    EXPECT_EQ(key.market, 3);
    EXPECT_STREQ(key.code, "600519");
    // The entry made by the lookup by id also serves the lookup by code, so the host is not asked
    // for the code once.
    EXPECT_EQ(CStockIDCache::GetStockID("600519", 3), stock->id);
    EXPECT_EQ(ByCodeCalls(), 0u);
}

TEST_F(StockIDCacheTest, LongCodeIsLookedUpUnderItsFirstFifteenBytes) {
    CStockIDCache::GetStockID("ABCDEFGHIJKLMNOPQRST", 2);
    const auto calls = m_host.Recorder().CallsOf("IHostQuoteData::GetStockIDByCode");
    ASSERT_EQ(calls.size(), 1u);
    // Of the 20 letters the first 15 reach the host, A to O.
    EXPECT_EQ(calls[0].text, L"ABCDEFGHIJKLMNO");
}

// A host that fills every unit of the code buffer, leaving no terminator in it.
class FullCodeQuoteData : public hostsim::SimQuoteData {
public:
    using SimQuoteData::SimQuoteData;
    bool GetStockInfo(INT64 stockId, int* market, wchar_t* code, wchar_t* name, int* lotSize, int* stockType,
                      int* childType, INT64* ownerStockId) override {
        // The base class fills the other values and refuses unknown ids; only the code is
        // overwritten afterwards.
        if (!SimQuoteData::GetStockInfo(stockId, market, code, name, lotSize, stockType, childType,
                                        ownerStockId))
            return false;
        std::wmemset(code, L'Q', HOST_CODE_UNITS);
        return true;
    }
};

TEST_F(StockIDCacheTest, HostCodeFillingItsWholeBufferIsReadWithinItAndCutToFifteenBytes) {
    FullCodeQuoteData host(m_host.Market(), m_host.Recorder());
    // The fixture's cache was created over the plain host, so it is replaced by one over this
    // host.
    CStockIDCache::DestroyInstance();
    CStockIDCache::CreateInstance(&host);
    const hostsim::SimStock* stock = m_host.Universe().FindByCode(3, L"600519");
    ASSERT_NE(stock, nullptr);
    StockKey key;
    ASSERT_TRUE(g_pStockIDCache->FindStockKey(stock->id, &key));
    EXPECT_STREQ(key.code, "QQQQQQQQQQQQQQQ");
}

TEST_F(StockIDCacheTest, MarketZeroAsksNobody) {
    EXPECT_EQ(CStockIDCache::GetStockID("00700", 0), 0);
    EXPECT_EQ(ByCodeCalls(), 0u);
}

TEST_F(StockIDCacheTest, UnknownStocksLeaveNoEntry) {
    EXPECT_EQ(CStockIDCache::GetStockID("NOSUCH", 1), 0);
    EXPECT_EQ(CStockIDCache::GetStockID("NOSUCH", 1), 0);
    // Two lookups, two calls: a failed answer is not remembered, so a stock the host learns of
    // later can be found.
    EXPECT_EQ(ByCodeCalls(), 2u);
    EXPECT_FALSE(g_pStockIDCache->FindStockKey(987654321, nullptr));
    EXPECT_FALSE(g_pStockIDCache->FindStockKey(987654321, nullptr));
    EXPECT_EQ(InfoCalls(), 2u);
}

TEST_F(StockIDCacheTest, NoCacheAfterDestroy) {
    CStockIDCache::DestroyInstance();
    // TearDown destroys once more after this test, so DestroyInstance must cope with there being
    // no instance.
    EXPECT_EQ(g_pStockIDCache, nullptr);
    EXPECT_EQ(CStockIDCache::GetStockID("00700", 1), 0);
    EXPECT_EQ(ByCodeCalls(), 0u);
}

}  // namespace
