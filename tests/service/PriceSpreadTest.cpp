/*
 * Checks how AdjustPriceBySpread rounds a price to the host's price step. A small host class
 * returns a fixed step and records the arguments of the last request, so one test can check the
 * rounding and the other what the host was asked.
 */
#include <gtest/gtest.h>

#include <climits>

#include "selvane/hostapi/IHostQuoteData.h"
#include "selvane/service/PriceSpread.h"

namespace {

// Only the price step is asked for; every other read is refused.
class StepQuoteData final : public IHostQuoteData {
public:
    // The same step is returned for every stock, price and mode, so a case's result depends only
    // on its own row.
    explicit StepQuoteData(int step) : m_step(step) {}
    int calls = 0;
    INT64 lastStockId = 0;
    int lastPrice = 0;
    int lastMode = 0;

    int GetPriceSpread(INT64 stockId, int price, int mode) override {
        ++calls;
        lastStockId = stockId;
        lastPrice = price;
        lastMode = mode;
        return m_step;
    }

    // These return false, 0 or -1, or do nothing, and leave their output arguments untouched.
    bool IsStockSubscribed(INT64, int) override { return false; }
    void Reserved_1() override {}
    INT64 GetStockIDByCode(const wchar_t*, int) override { return 0; }
    bool GetStockInfo(INT64, int*, wchar_t*, wchar_t*, int*, int*, int*, INT64*) override { return false; }
    bool GetBasicPrice(INT64, HostBasicPriceRecord*) override { return false; }
    bool GetGearPrice(INT64, HostGearRecord*, int) override { return false; }
    int GetTickerList(INT64, HostTickerRecord*, int, INT64) override { return -1; }
    bool GetRTData(INT64, HostRTDataRecord**, int*) override { return false; }
    int IsRTDataReady(INT64) override { return 0; }
    void FreeRTData(HostRTDataRecord*) override {}
    bool GetKLData(INT64, HostKLDataRecord**, int*, int, int) override { return false; }
    int IsKLDataReady(INT64, int) override { return 0; }
    void FreeKLData(HostKLDataRecord*) override {}
    int MarkRTDataRead(INT64) override { return 0; }
    int MarkKLDataRead(INT64, int) override { return 0; }
    void GetTradeDates(int, const wchar_t*, const wchar_t*, int**, int*) override {}
    void GetStockList(int, int, HostStockListItem***, int*) override {}
    bool GetExRightInfo(const INT64*, int, HostExRightItem**, int*) override { return false; }
    bool GetHistoryKL(int, INT64, int, int, const wchar_t*, const wchar_t*, int, int*, int*, HostKLItem**,
                      int*) override {
        return false;
    }
    void Reserved_19() override {}
    void Reserved_20() override {}
    bool GetSuspendDays(INT64, const wchar_t*, const wchar_t*, INT64**, int*) override { return false; }
    void FormatDateTimeText(INT64, int, wchar_t*) override {}
    void FormatDateText(INT64, int, wchar_t*) override {}
    void FormatTimeText(INT64, int, wchar_t*) override {}
    void GetSubscribedList(HostSubscribedItem**, int*, SOCKET) override {}
    bool GetBatchBasic(INT64, HostBatchBasicRecord*) override { return false; }
    bool SetStockPush(SOCKET, INT64, int, bool) override { return false; }
    bool GetPlatesetIDs(INT64, INT64*, int*) override { return false; }
    bool GetPlateSubIDs(INT64, INT64*, int*) override { return false; }
    bool GetBrokerQueue(INT64, HostBrokerItem*, int*) override { return false; }
    void GetGlobalState(HostGlobalStateRecord*) override {}

private:
    int m_step;
};

// Mode 1 rounds up and mode 2 down: 1234 with step 10 gives 1240 or 1230, and 1230 stays. Other
// modes, and steps of zero or less, leave the price alone. If the next step up passes 32 bits, the
// price is kept in both modes: 4294967001 with step 1000 would need 4294968000, so even rounding
// down returns it unchanged. 3000000001 with step 2147483647 still fits, at twice the step,
// 4294967294.
TEST(PriceSpreadTest, Adjustments) {
    struct Case {
        unsigned price;
        int mode;
        int step;
        unsigned expected;
    } cases[] = {
        {1234, 1, 10, 1240},
        {1234, 2, 10, 1230},
        {1230, 1, 10, 1230},
        {1230, 2, 10, 1230},
        {1234, 0, 10, 1234},
        {1234, 3, 10, 1234},
        {1234, 1, 0, 1234},
        {1234, 1, -10, 1234},
        {1, 1, 250, 250},
        {1, 2, 250, 0},
        {0, 1, 10, 0},                // nothing to round
        {UINT_MAX, 1, 10, UINT_MAX},  // up would pass 32 bits
        {UINT_MAX, 2, 10, UINT_MAX},
        {UINT_MAX - 5, 1, 10, UINT_MAX - 5},
        {4294967290u, 1, 10, 4294967290u},    // already on the step
        {4294967001u, 2, 1000, 4294967001u},  // the step above would pass 32 bits
        {3000000001u, 1, INT_MAX, 4294967294u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.price) + " mode " + std::to_string(c.mode) + " step " +
                     std::to_string(c.step));
        // A new host per case, because the step is fixed at construction.
        StepQuoteData host(c.step);
        EXPECT_EQ(AdjustPriceBySpread(c.price, c.mode, 77, &host), c.expected);
    }
}

TEST(PriceSpreadTest, AsksTheHostForTheStepAtThePrice) {
    StepQuoteData host(10);
    // The stock ID needs more than 32 bits, so a cut to int on the way would show.
    AdjustPriceBySpread(1234, 2, 0x123456789LL, &host);
    EXPECT_EQ(host.calls, 1);
    EXPECT_EQ(host.lastStockId, 0x123456789LL);
    EXPECT_EQ(host.lastPrice, 1234);
    // The host is asked with mode 1 although the caller rounds down with mode 2: its mode argument
    // is not the rounding direction.
    EXPECT_EQ(host.lastMode, 1);

    // Mode 0 needs no step, so the host is not asked and the count stays at 1.
    AdjustPriceBySpread(1234, 0, 1, &host);
    EXPECT_EQ(host.calls, 1);
    // Without a host there is no step, so the price comes back unchanged.
    EXPECT_EQ(AdjustPriceBySpread(1234, 1, 1, nullptr), 1234u);
}

}  // namespace
