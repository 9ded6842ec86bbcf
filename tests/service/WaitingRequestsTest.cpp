/*
 * Tests the list that holds requests while they wait for an answer. Records can be walked in order
 * of arrival and, once filed, also under an index value; erased ones are kept up to a bound and
 * handed out again by NewWaitingReq. The tests watch this through the addresses of records and a
 * count of those alive. Others cover the sweep timer, which runs on a timer window owned by the
 * fixture, and the rule for when a wait has lasted too long.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "selvane/frame/TimerMsgWndEx.h"
#include "selvane/service/WaitingRequests.h"
#include "support/FakeTickCount.h"

namespace {

// The most erased records the list under test holds back for reuse.
constexpr std::size_t kKept = 2;
constexpr UINT kSweepMs = 40;

// Counts the records alive, so that what the list keeps and frees can be seen.
struct CountedRecord {
    // Static, so it outlives each test; SetUp sets it to zero again.
    static inline int alive = 0;
    int value = 0;
    CountedRecord() { ++alive; }
    // A copy is one more object and has to count, as the destructor will count it down. Assignment
    // makes no object, so the default one serves.
    CountedRecord(const CountedRecord& other) : value(other.value) { ++alive; }
    CountedRecord& operator=(const CountedRecord&) = default;
    ~CountedRecord() { --alive; }
};

// A record that cannot be cleared by assignment, as one that wipes a secret when it goes.
struct UnassignableRecord {
    static inline int alive = 0;
    UnassignableRecord() { ++alive; }
    // Without assignment the list cannot reset a used record, and the template still has to
    // compile for such a type.
    UnassignableRecord(const UnassignableRecord&) = delete;
    UnassignableRecord& operator=(const UnassignableRecord&) = delete;
    ~UnassignableRecord() { --alive; }
};

using Waiting = CWaitingRequests<CountedRecord, int, kKept>;
using WaitingReq = Waiting::WaitingReq;

struct WaitingRequestsTest : testing::Test {
    // Declared before the list, which takes a reference to it: members are destroyed in reverse
    // order, so the timer outlives the list.
    CTimerMsgWndEx timer;
    Waiting waiting{timer, kSweepMs};

    void SetUp() override {
        CountedRecord::alive = 0;
        ASSERT_TRUE(timer.Create());
    }

    // Add takes over the ownership; the reference it returns is how the tests later name the
    // record to erase.
    WaitingReq& AddValue(int value, int index) {
        std::unique_ptr<WaitingReq> record = waiting.NewWaitingReq();
        record->value = value;
        return waiting.Add(std::move(record), index);
    }

    std::vector<int> ValuesUnder(int index) const {
        std::vector<int> values;
        waiting.ForEachUnder(index, [&](const WaitingReq& record) { values.push_back(record.value); });
        return values;
    }

    std::vector<int> ValuesInArrival() const {
        std::vector<int> values;
        waiting.ForEach([&](const WaitingReq& record) { values.push_back(record.value); });
        return values;
    }
};

TEST_F(WaitingRequestsTest, RecordsUnderOneValueAreFoundInArrivalOrderAfterAnEraseBetweenThem) {
    WaitingReq& first = AddValue(1, 5);
    WaitingReq& second = AddValue(2, 5);
    AddValue(3, 5);
    AddValue(9, 4);
    // Takes out the middle one of three records under 5, so the first must now lead straight to
    // the third.
    waiting.Erase(second);
    EXPECT_EQ(ValuesUnder(5), (std::vector<int>{1, 3}));
    EXPECT_EQ(waiting.FirstUnder(5), &first);
    // Now the head goes, and the record with value 3 has to move up to be the first under 5.
    waiting.Erase(first);
    ASSERT_NE(waiting.FirstUnder(5), nullptr);
    EXPECT_EQ(waiting.FirstUnder(5)->value, 3);
    waiting.EraseUnder(5);
    EXPECT_FALSE(waiting.HasUnder(5));
    EXPECT_EQ(ValuesUnder(4), (std::vector<int>{9}));
}

TEST_F(WaitingRequestsTest, KeptRecordAndIndexEntryServeAnotherValueWithoutBeingFoundUnderTheOld) {
    WaitingReq& old = AddValue(1, 5);
    waiting.Erase(old);
    WaitingReq& reused = AddValue(2, 6);
    // Comparing the address with the erased record's works because that record is held back and
    // not freed.
    EXPECT_EQ(&reused, &old);  // the kept record came back
    EXPECT_FALSE(waiting.HasUnder(5));
    EXPECT_EQ(waiting.FirstUnder(6), &reused);
    EXPECT_EQ(ValuesInArrival(), (std::vector<int>{2}));
}

TEST_F(WaitingRequestsTest, KeptRecordComesBackClearedAndNotFiled) {
    WaitingReq& record = AddValue(7, 5);
    waiting.Erase(record);
    const std::unique_ptr<WaitingReq> again = waiting.NewWaitingReq();
    EXPECT_EQ(again.get(), &record);
    // The value was 7. Besides the payload, the list's own marks are reset too, so the record
    // cannot pass for one still waiting.
    EXPECT_EQ(again->value, 0);
    EXPECT_FALSE(again->IsIndexed());
    EXPECT_EQ(again->Sequence(), 0u);
}

TEST_F(WaitingRequestsTest, NoMoreRecordsThanTheBoundAreKept) {
    std::vector<WaitingReq*> added;
    for (int value = 1; value <= 5; ++value) added.push_back(&AddValue(value, value));
    ASSERT_EQ(CountedRecord::alive, 5);
    // Five records are erased and two may be kept, so three are freed and the count falls from 5
    // to 2.
    for (WaitingReq* record : added) waiting.Erase(*record);
    EXPECT_EQ(CountedRecord::alive, static_cast<int>(kKept));
    std::vector<std::unique_ptr<WaitingReq>> taken;
    for (std::size_t i = 0; i < kKept; ++i) taken.push_back(waiting.NewWaitingReq());
    EXPECT_EQ(CountedRecord::alive, static_cast<int>(kKept));  // none made
    // The store is empty after two were taken, so this one is newly made and the count rises to 3.
    taken.push_back(waiting.NewWaitingReq());
    EXPECT_EQ(CountedRecord::alive, static_cast<int>(kKept) + 1);
}

TEST_F(WaitingRequestsTest, RecordThatCannotBeClearedIsFreedNotKept) {
    UnassignableRecord::alive = 0;
    CWaitingRequests<UnassignableRecord, int, kKept> secrets{timer, kSweepMs};
    auto& record = secrets.Add(secrets.NewWaitingReq(), 1);
    ASSERT_EQ(UnassignableRecord::alive, 1);
    secrets.Erase(record);
    // There was room for two kept records, so it is the missing assignment and not the bound that
    // gets this one freed.
    EXPECT_EQ(UnassignableRecord::alive, 0);
    EXPECT_TRUE(secrets.empty());
}

TEST_F(WaitingRequestsTest, ArrivalOrderCrossesValuesAndKeepsRecordsNotFiled) {
    AddValue(1, 8);
    std::unique_ptr<WaitingReq> unfiled = waiting.NewWaitingReq();
    unfiled->value = 2;
    // Added without an index value, the record has a place in arrival order but is found under no
    // value until File is called.
    WaitingReq& later = waiting.Add(std::move(unfiled));
    AddValue(3, 2);
    EXPECT_EQ(ValuesInArrival(), (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(later.IsIndexed());
    waiting.File(later, 8);
    // The second filing has no effect: the record stays under 8 and nothing appears under 9.
    waiting.File(later, 9);  // filed once
    EXPECT_EQ(ValuesUnder(8), (std::vector<int>{1, 2}));
    EXPECT_FALSE(waiting.HasUnder(9));
}

TEST_F(WaitingRequestsTest, EraseIfWalksInArrivalOrderAndErasesWhatItChooses) {
    AddValue(1, 3);
    AddValue(2, 1);
    AddValue(3, 2);
    AddValue(4, 1);
    std::vector<int> seen;
    // The walk must go on past a record it has just erased; the values seen show that neither 3
    // nor 4 is skipped after 2 goes.
    waiting.EraseIf([&](const WaitingReq& record) {
        seen.push_back(record.value);
        return record.value % 2 == 0;
    });
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(ValuesInArrival(), (std::vector<int>{1, 3}));
    // Both even records were filed under 1, so that value must vanish along with them.
    EXPECT_FALSE(waiting.HasUnder(1));
}

TEST_F(WaitingRequestsTest, EachIndexValueIsVisitedOnceInOrderWhileItsRecordsGo) {
    AddValue(1, 30);
    AddValue(2, 10);
    AddValue(3, 30);
    AddValue(4, 20);
    std::vector<int> visited;
    waiting.ForEachIndexValue([&](int index) {
        visited.push_back(index);
        // Removes the very value being visited, so the walk may not depend on its entry to find
        // the next one.
        waiting.EraseUnder(index);
    });
    // The order is ascending by value, not the order of arrival, which was 30, 10, 30, 20; 30
    // comes once although two records had it.
    EXPECT_EQ(visited, (std::vector<int>{10, 20, 30}));
    EXPECT_TRUE(waiting.empty());
}

TEST_F(WaitingRequestsTest, SweepRunsOnlyWhileARecordWaits) {
    // The list is empty, so the call must start no timer.
    waiting.StartSweep();
    EXPECT_EQ(timer.FindTimerByEvent(Waiting::kSweepTimerEvent), nullptr);
    WaitingReq& record = AddValue(1, 1);
    waiting.StartSweep();
    const TimerWndEntry* sweep = timer.FindTimerByEvent(Waiting::kSweepTimerEvent);
    ASSERT_NE(sweep, nullptr);
    EXPECT_EQ(sweep->nElapse, static_cast<std::int32_t>(kSweepMs));
    const int timerId = sweep->nTimerID;
    waiting.StartSweep();  // running already: the same timer
    EXPECT_EQ(timer.FindTimerByEvent(Waiting::kSweepTimerEvent)->nTimerID, timerId);
    // A record still waits, so this must leave the timer running. It stops only when the same call
    // is made after the erase.
    waiting.StopSweepWhenIdle();
    EXPECT_NE(timer.FindTimerByEvent(Waiting::kSweepTimerEvent), nullptr);
    waiting.Erase(record);
    waiting.StopSweepWhenIdle();
    EXPECT_EQ(timer.FindTimerByEvent(Waiting::kSweepTimerEvent), nullptr);
}

struct TimeOutCase {
    const char* name;
    std::uint32_t since;
    std::uint32_t now;
    bool longer;
};

constexpr std::uint32_t kLimitMs = 8000;

// The wrap is 0x1000 = 4096 ms after 0xFFFFF000, so now = 8000 - 4096 + 1 gives a wait of 8001 ms,
// one over the limit. In the last case now lies 10 ms before since; taken as unsigned, that
// difference would be over four billion and look like a very long wait, so it must not count as
// one.
const TimeOutCase kTimeOutCases[] = {
    {"AWaitOfTheLimitIsNotLonger", 1000, 9000, false},
    {"AWaitOneMillisecondPastTheLimitIs", 1000, 9001, true},
    {"AWaitAcrossTheTickCountsWrapIsMeasuredAcrossIt", 0xFFFFF000u, 8000 - 0x1000 + 1, true},
    {"AShortWaitAcrossTheWrapIsNotLonger", 0xFFFFF000u, 100, false},
    {"AClockReadJustBeforeTheArrivalIsNoWaitAtAll", 5000, 4990, false},
};

class WaitingTimeOut : public testing::TestWithParam<TimeOutCase> {};

TEST_P(WaitingTimeOut, Rule) {
    const TimeOutCase& c = GetParam();
    EXPECT_EQ(LongerThan(c.since, c.now, kLimitMs), c.longer);
}

INSTANTIATE_TEST_SUITE_P(Cases, WaitingTimeOut, testing::ValuesIn(kTimeOutCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WaitingRequestsTest, ARecordWaitsFromTheTickItWasAddedAt) {
    testsupport::FakeTickCount clock(1000);
    std::unique_ptr<WaitingReq> fresh = waiting.NewWaitingReq();
    // The record is made at 1000 and added at 1500. Counted from its making, the wait at 9500
    // would be 8500 ms and already too long; counted from the adding it is exactly 8000 and is
    // not.
    clock.Advance(500);  // made earlier than it was added
    const WaitingReq& record = waiting.Add(std::move(fresh), 4);
    EXPECT_EQ(record.IndexValue(), 4);
    EXPECT_FALSE(record.WaitedLonger(1500 + kLimitMs, kLimitMs));
    EXPECT_TRUE(record.WaitedLonger(1500 + kLimitMs + 1, kLimitMs));
}

TEST_F(WaitingRequestsTest, NoSweepForAPeriodOfZero) {
    CWaitingRequests<CountedRecord, int, kKept> unswept{timer, 0};
    // With a record waiting, the missing timer can only come from the period of zero and not from
    // an empty list.
    unswept.Add(unswept.NewWaitingReq(), 1);
    unswept.StartSweep();
    EXPECT_EQ(timer.FindTimerByEvent(Waiting::kSweepTimerEvent), nullptr);
}

}  // namespace
