// The host calls the plug-in, and the plug-in the host, by virtual-table position: these checks pin every
// operation to its slot. A virtual member pointer holds 1 + the slot's byte offset (Itanium C++ ABI).
#include <gtest/gtest.h>

#include <cstring>

#include "selvane/hostapi/IHostCore.h"
#include "selvane/hostapi/IHostQuoteData.h"
#include "selvane/hostapi/IHostQuoteRequest.h"
#include "selvane/hostapi/IHostReport.h"
#include "selvane/hostapi/IHostTrade_HK.h"
#include "selvane/hostapi/IHostTrade_US.h"
#include "selvane/hostapi/IPluginNetEvent.h"
#include "selvane/hostapi/IQuoteInfoCallback.h"
#include "selvane/hostapi/IQuoteKLCallback.h"
#include "selvane/hostapi/ITradeCallBack_HK.h"
#include "selvane/hostapi/ITradeCallBack_US.h"
#include "selvane/hostapi/IVkPluginMoudle.h"

namespace {

// Turns a pointer to a virtual member into its table position by undoing the encoding described
// above. With 8-byte pointers, the entry at byte offset 16 is stored as 17, and (17 - 1) / 8 gives
// 2. A non-virtual member holds its code address instead, so the result is then no slot number.
// Member has to be deducible from the argument alone, which fails to compile for an overloaded
// name.
template <typename Member>
long Slot(Member member) {
    // Mirrors the two words of an Itanium member function pointer. The order of the fields
    // matters, because the bytes are copied over them as they lie.
    struct {
        std::uintptr_t pointer;
        // The adjustment applied to the object's address before the call; it says nothing about
        // the position, so the result ignores it.
        std::ptrdiff_t adjust;
    } raw;
    // Stops the build on an ABI whose member pointers have another size, where the copy below
    // would read or leave out the wrong bytes.
    static_assert(sizeof(raw) == sizeof(member));
    // Copying the bytes reads the representation without a cast between unrelated pointer types,
    // which the language does not allow here.
    std::memcpy(&raw, &member, sizeof(raw));
    // The cast to a signed type lets the result be compared with plain int literals without a
    // signed/unsigned mismatch.
    return static_cast<long>((raw.pointer - 1) / sizeof(void*));
}

// Expectations rather than assertions let a run go on after a mismatch. An entry inserted into an
// interface shows up as a row of failures, and the first one lies at or just after the insertion.
TEST(HostSimApiSlots, PluginAndCoreInterfaces) {
    EXPECT_EQ(Slot(&IHostCore::GetInterface), 0);
    // Position 0 also rules out a virtual destructor declared ahead of Init: in this ABI it takes
    // two entries and would push Init to 2.
    EXPECT_EQ(Slot(&IVkPluginMoudle::Init), 0);
    EXPECT_EQ(Slot(&IVkPluginMoudle::UnInit), 1);
    EXPECT_EQ(Slot(&IVkPluginMoudle::GetName), 2);
    EXPECT_EQ(Slot(&IVkPluginMoudle::GetGUID), 3);
    EXPECT_EQ(Slot(&IVkPluginMoudle::ShowDialog), 4);
    EXPECT_EQ(Slot(&IVkPluginMoudle::GetQuoteInfoCallback), 5);
    EXPECT_EQ(Slot(&IVkPluginMoudle::GetQuoteKLCallback), 6);
    EXPECT_EQ(Slot(&IVkPluginMoudle::GetTradeCallBack_HK), 7);
    EXPECT_EQ(Slot(&IVkPluginMoudle::GetTradeCallBack_US), 8);
    EXPECT_EQ(Slot(&IPluginNetEvent::OnRecv), 0);
    EXPECT_EQ(Slot(&IPluginNetEvent::OnSend), 1);
    EXPECT_EQ(Slot(&IPluginNetEvent::OnClose), 2);
    EXPECT_EQ(Slot(&IHostReport::ReportRequest), 0);
}

TEST(HostSimApiSlots, QuoteData) {
    EXPECT_EQ(Slot(&IHostQuoteData::IsStockSubscribed), 0);
    // Position 2 fixes that exactly one entry lies between this method and IsStockSubscribed at 0.
    EXPECT_EQ(Slot(&IHostQuoteData::GetStockIDByCode), 2);
    EXPECT_EQ(Slot(&IHostQuoteData::GetStockInfo), 3);
    EXPECT_EQ(Slot(&IHostQuoteData::GetBasicPrice), 4);
    EXPECT_EQ(Slot(&IHostQuoteData::GetGearPrice), 5);
    EXPECT_EQ(Slot(&IHostQuoteData::GetTickerList), 6);
    EXPECT_EQ(Slot(&IHostQuoteData::GetRTData), 7);
    EXPECT_EQ(Slot(&IHostQuoteData::IsRTDataReady), 8);
    EXPECT_EQ(Slot(&IHostQuoteData::FreeRTData), 9);
    EXPECT_EQ(Slot(&IHostQuoteData::GetKLData), 10);
    EXPECT_EQ(Slot(&IHostQuoteData::IsKLDataReady), 11);
    EXPECT_EQ(Slot(&IHostQuoteData::FreeKLData), 12);
    EXPECT_EQ(Slot(&IHostQuoteData::MarkRTDataRead), 13);
    EXPECT_EQ(Slot(&IHostQuoteData::MarkKLDataRead), 14);
    EXPECT_EQ(Slot(&IHostQuoteData::GetTradeDates), 15);
    EXPECT_EQ(Slot(&IHostQuoteData::GetStockList), 16);
    EXPECT_EQ(Slot(&IHostQuoteData::GetExRightInfo), 17);
    EXPECT_EQ(Slot(&IHostQuoteData::GetHistoryKL), 18);
    // The jump from 18 to 21 keeps two entries between GetHistoryKL and this method. Dropping one
    // of them would move this method to 20 and shift the later ones with it.
    EXPECT_EQ(Slot(&IHostQuoteData::GetSuspendDays), 21);
    EXPECT_EQ(Slot(&IHostQuoteData::FormatDateTimeText), 22);
    EXPECT_EQ(Slot(&IHostQuoteData::FormatDateText), 23);
    EXPECT_EQ(Slot(&IHostQuoteData::FormatTimeText), 24);
    EXPECT_EQ(Slot(&IHostQuoteData::GetSubscribedList), 25);
    EXPECT_EQ(Slot(&IHostQuoteData::GetBatchBasic), 26);
    EXPECT_EQ(Slot(&IHostQuoteData::SetStockPush), 27);
    EXPECT_EQ(Slot(&IHostQuoteData::GetPlatesetIDs), 28);
    EXPECT_EQ(Slot(&IHostQuoteData::GetPlateSubIDs), 29);
    EXPECT_EQ(Slot(&IHostQuoteData::GetBrokerQueue), 30);
    EXPECT_EQ(Slot(&IHostQuoteData::GetGlobalState), 31);
    EXPECT_EQ(Slot(&IHostQuoteData::GetPriceSpread), 32);
}

TEST(HostSimApiSlots, QuoteRequestAndCallbacks) {
    EXPECT_EQ(Slot(&IHostQuoteRequest::SubscribeBasicPrice), 0);
    // Three entries lie between SubscribeBasicPrice and this one; from here to 14 the positions
    // run on without a gap.
    EXPECT_EQ(Slot(&IHostQuoteRequest::SubscribeKLData), 4);
    EXPECT_EQ(Slot(&IHostQuoteRequest::SubscribeBrokerQueue), 5);
    EXPECT_EQ(Slot(&IHostQuoteRequest::RequestRTData), 6);
    EXPECT_EQ(Slot(&IHostQuoteRequest::RequestKLData), 7);
    EXPECT_EQ(Slot(&IHostQuoteRequest::RequestSnapshot), 8);
    EXPECT_EQ(Slot(&IHostQuoteRequest::CancelSnapshot), 9);
    EXPECT_EQ(Slot(&IHostQuoteRequest::NotifySocketClosed), 10);
    EXPECT_EQ(Slot(&IHostQuoteRequest::RequestPlatesetIDs), 11);
    EXPECT_EQ(Slot(&IHostQuoteRequest::RequestPlateSubIDs), 12);
    EXPECT_EQ(Slot(&IHostQuoteRequest::SwitchUser), 13);
    EXPECT_EQ(Slot(&IHostQuoteRequest::RequestHisKLPoints), 14);

    // These two callback interfaces go the other way: the plug-in implements them and the host
    // calls them. Each has its own table, so numbering starts again at 0.
    EXPECT_EQ(Slot(&IQuoteInfoCallback::OnBasicPriceUpdate), 0);
    EXPECT_EQ(Slot(&IQuoteInfoCallback::OnKLDataUpdate), 3);
    EXPECT_EQ(Slot(&IQuoteInfoCallback::OnSnapshotResult), 5);
    EXPECT_EQ(Slot(&IQuoteInfoCallback::OnPlateSubIDsResult), 7);
    EXPECT_EQ(Slot(&IQuoteInfoCallback::OnPushBatchBasic), 8);
    EXPECT_EQ(Slot(&IQuoteInfoCallback::OnPushKLData), 11);
    EXPECT_EQ(Slot(&IQuoteInfoCallback::OnPushBrokerQueue), 13);
    EXPECT_EQ(Slot(&IQuoteInfoCallback::OnMarketStateChanged), 14);
    EXPECT_EQ(Slot(&IQuoteInfoCallback::OnPushHeartBeat), 15);
    EXPECT_EQ(Slot(&IQuoteInfoCallback::OnHisKLPointsResult), 16);
    EXPECT_EQ(Slot(&IQuoteKLCallback::OnRTDataResult), 0);
    EXPECT_EQ(Slot(&IQuoteKLCallback::OnKLDataResult), 1);
}

TEST(HostSimApiSlots, Trade) {
    EXPECT_EQ(Slot(&IHostTrade_HK::UnlockTrade), 0);
    EXPECT_EQ(Slot(&IHostTrade_HK::ChangeOrder), 5);
    EXPECT_EQ(Slot(&IHostTrade_HK::GetErrDesc), 7);
    EXPECT_EQ(Slot(&IHostTrade_HK::QueryPositionList), 11);
    EXPECT_EQ(Slot(&IHostTrade_HK::GetSvrOrderID), 12);
    EXPECT_EQ(Slot(&IHostTrade_HK::GetServerTime), 14);
    EXPECT_EQ(Slot(&IHostTrade_HK::GetOrderIDList), 17);
    // The US table is not the HK table with entries left out at the end: GetErrDesc is 3 here and
    // 7 there, GetOrderIDList 15 and 17. A position must not be carried over from one market to
    // the other.
    EXPECT_EQ(Slot(&IHostTrade_US::PlaceOrder), 0);
    EXPECT_EQ(Slot(&IHostTrade_US::GetErrDesc), 3);
    EXPECT_EQ(Slot(&IHostTrade_US::GetSvrOrderID), 8);
    EXPECT_EQ(Slot(&IHostTrade_US::GetOrderDeals), 11);
    EXPECT_EQ(Slot(&IHostTrade_US::QueryHisDealList), 14);
    EXPECT_EQ(Slot(&IHostTrade_US::GetOrderIDList), 15);

    EXPECT_EQ(Slot(&ITradeCallBack_HK::OnUnlockTrade), 0);
    EXPECT_EQ(Slot(&ITradeCallBack_HK::OnChangeOrder), 4);
    // This entry keeps position 5 occupied. Without it OnQueryOrderList would slide to 5 and the
    // callbacks after it would move down by one.
    EXPECT_EQ(Slot(&ITradeCallBack_HK::OnReserved5), 5);
    EXPECT_EQ(Slot(&ITradeCallBack_HK::OnQueryOrderList), 6);
    EXPECT_EQ(Slot(&ITradeCallBack_HK::OnDealUpdate), 10);
    EXPECT_EQ(Slot(&ITradeCallBack_HK::OnQueryHisDealList), 12);
    EXPECT_EQ(Slot(&ITradeCallBack_US::OnUnlockTrade), 0);
    // One lower than in the HK interface, and so are OnDealUpdate (9 against 10) and
    // OnQueryHisDealList (11 against 12).
    EXPECT_EQ(Slot(&ITradeCallBack_US::OnQueryOrderList), 5);
    EXPECT_EQ(Slot(&ITradeCallBack_US::OnDealUpdate), 9);
    EXPECT_EQ(Slot(&ITradeCallBack_US::OnQueryHisDealList), 11);
}

}  // namespace
