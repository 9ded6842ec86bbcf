/*
 * Checks how the simulated host hands out its services by GUID and how its recorder logs the calls
 * made to them. A lookup through the core must yield the same interface pointer as the host's own
 * accessor, unless that service is withheld, and the caller must preset the out pointer to null.
 * The recorder tests then make calls, some from a second thread, and look at the stored GUIDs,
 * numbers, threads and counts.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>

#include "hostsim/services/SimHost.h"

namespace {

using hostsim::HostService;
using hostsim::SimHost;
using hostsim::SimHostOptions;

// Presets out to null, as the core requires. A withheld service leaves the pointer alone, so null
// coming back means that nothing was handed out.
void* Ask(IHostCore* core, const GUID& id) {
    void* out = nullptr;
    core->GetInterface(&id, &out);
    return out;
}

// What the plug-in would get for each id, as the interface it asked for.
void* Expected(SimHost& host, HostService service) {
    // Each case casts to the interface before the pointer becomes void*. A base subobject can lie
    // at another address than the whole object, so without the cast the comparison with
    // GetInterface could fail for the right service.
    switch (service) {
        case HostService::QuoteData:
            return static_cast<IHostQuoteData*>(&host.QuoteData());
        case HostService::QuoteRequest:
            return static_cast<IHostQuoteRequest*>(&host.QuoteRequest());
        case HostService::Report:
            return static_cast<IHostReport*>(&host.Report());
        case HostService::TradeHK:
            return static_cast<IHostTrade_HK*>(&host.TradeHK());
        case HostService::TradeUS:
            return static_cast<IHostTrade_US*>(&host.TradeUS());
    }
    // Reached only by a value outside the five cases above.
    return nullptr;
}

class HostSimWithheld : public ::testing::TestWithParam<HostService> {};

TEST_P(HostSimWithheld, OnlyTheWithheldServiceIsMissing) {
    SimHostOptions options;
    // Exactly one service is withheld, so the loop below proves both that it is missing and that
    // the other ones are unaffected.
    options.withheld = {GetParam()};
    SimHost host(options);
    for (const hostsim::HostServiceId& known : hostsim::kHostServices) {
        void* got = Ask(host.Core(), known.id);
        if (known.service == GetParam()) {
            EXPECT_EQ(got, nullptr) << known.name;
        } else {
            EXPECT_EQ(got, Expected(host, known.service)) << known.name;
        }
    }
    // Withholding can be lifted on a running host, and the next lookup must then succeed.
    host.CoreObject().Withhold(GetParam(), false);
    // Uses the service's enum value as an index, so kHostServices must keep the order of the
    // HostService enum. The test names below depend on the same order.
    EXPECT_EQ(Ask(host.Core(), hostsim::kHostServices[static_cast<std::size_t>(GetParam())].id),
              Expected(host, GetParam()));
}

INSTANTIATE_TEST_SUITE_P(HostSim, HostSimWithheld,
                         ::testing::Values(HostService::QuoteData, HostService::QuoteRequest,
                                           HostService::Report, HostService::TradeHK, HostService::TradeUS),
                         [](const auto& info) {
                             return std::string(
                                 hostsim::kHostServices[static_cast<std::size_t>(info.param)].name);
                         });

TEST(HostSimCore, EveryServiceIsHandedOutByDefaultAndUnknownIdsGetNothing) {
    SimHost host;
    for (const hostsim::HostServiceId& known : hostsim::kHostServices) {
        EXPECT_EQ(Ask(host.Core(), known.id), Expected(host, known.service)) << known.name;
    }
    // This GUID identifies a plug-in and not a service, so the lookup must find nothing.
    EXPECT_EQ(Ask(host.Core(), PLUGIN_GUID_SELVANE), nullptr);
    // With both pointers null the call must return false rather than crash.
    EXPECT_FALSE(host.Core()->GetInterface(nullptr, nullptr));
}

TEST(HostSimCore, OutNotPresetToNullIsCounted) {
    SimHost host;
    void* out = nullptr;
    // The correct use comes first: out is null, so the counter stays at 0.
    host.Core()->GetInterface(&IID_IHostReport, &out);
    EXPECT_EQ(host.CoreObject().PresetViolations(), 0);
    int dummy = 0;
    // Any address other than null will do; the variable itself is never read.
    out = &dummy;
    // Captured around the one wrong call only, so the text found must come from it.
    testing::internal::CaptureStderr();
    host.Core()->GetInterface(&IID_IHostReport, &out);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(host.CoreObject().PresetViolations(), 1);
    EXPECT_NE(said.find("not preset to null"), std::string::npos);
    // A withheld service leaves *out as the caller left it.
    host.CoreObject().Withhold(HostService::TradeUS, true);
    out = nullptr;
    // out is null again, so the withheld lookup adds no violation and the counter stays at 1.
    host.Core()->GetInterface(&IID_IHostTrade_US, &out);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(host.CoreObject().PresetViolations(), 1);
}

TEST(HostSimRecorder, RecordsGuidArgumentsAndThread) {
    SimHost host;
    void* out = nullptr;
    // The accessors used next, Report and QuoteRequest, do not pass through the core, so this
    // remains the only recorded GetInterface call.
    host.Core()->GetInterface(&IID_IHostTrade_HK, &out);
    host.Report().ReportRequest(&PLUGIN_GUID_SELVANE, 1001);
    host.QuoteRequest().NotifySocketClosed(&PLUGIN_GUID_SELVANE, 42);

    auto asked = host.Recorder().CallsOf("IHostCore::GetInterface");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].hasGuid);
    EXPECT_EQ(asked[0].guid, IID_IHostTrade_HK);
    EXPECT_EQ(asked[0].thread, std::this_thread::get_id());

    auto reports = host.Recorder().CallsOf("IHostReport::ReportRequest");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].guid, PLUGIN_GUID_SELVANE);
    // The GUID has its own field, so numbers holds just the remaining argument.
    EXPECT_EQ(reports[0].numbers, std::vector<long long>{1001});

    auto closed = host.Recorder().CallsOf("IHostQuoteRequest::NotifySocketClosed");
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_EQ(closed[0].guid, PLUGIN_GUID_SELVANE);
    EXPECT_EQ(closed[0].numbers, std::vector<long long>{42});
}

TEST(HostSimRecorder, WaitForCountSeesCallsOfOtherThreadsAndTimesOut) {
    SimHost host;
    // Makes three calls, with protocols 1001 to 1003, while the test's thread is already waiting
    // or about to wait.
    std::thread caller([&] {
        for (int protocol = 1001; protocol <= 1003; ++protocol) {
            host.Report().ReportRequest(&PLUGIN_GUID_SELVANE, protocol);
        }
    });
    // Returns as soon as the third call is recorded; the ten seconds are only an upper bound. The
    // caller may still be running at that point, hence the join.
    EXPECT_TRUE(host.Recorder().WaitForCount("IHostReport::ReportRequest", 3, std::chrono::seconds(10)));
    caller.join();
    auto reports = host.Recorder().CallsOf("IHostReport::ReportRequest");
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_NE(reports[0].thread, std::this_thread::get_id());
    // A fourth call never comes, so the wait must give up after 20 ms and return false.
    EXPECT_FALSE(
        host.Recorder().WaitForCount("IHostReport::ReportRequest", 4, std::chrono::milliseconds(20)));
    host.Recorder().Clear();
    EXPECT_EQ(host.Recorder().Count("IHostReport::ReportRequest"), 0u);
}

// A host that only counts (vorn-host --call-counts) must give the same counts as one that records every call.
TEST(HostSimRecorder, CountingAloneGivesTheCountsOfRecording) {
    // Runs the same calls on both hosts. Results are ignored, because a call counts whether or not
    // it finds its order.
    const auto makeCalls = [](SimHost& host) {
        int status = 0;
        for (int i = 0; i < 3; ++i) {
            host.Report().ReportRequest(&PLUGIN_GUID_SELVANE, 1001 + i);
            host.TradeHK().GetOrderStatus(0, 7, &status);
        }
        // The method has the same name as the HK one but belongs to another interface, so it must
        // be counted separately: 1 here against 3 there.
        host.TradeUS().GetOrderStatus(7, &status);
        host.QuoteData().GetStockIDByCode(L"00700", 1);
    };
    SimHost recording;
    recording.Recorder().SetCounting(true);
    makeCalls(recording);
    SimHost counting;
    // Turns off the stored calls and leaves the counters on, which is the one difference between
    // the two hosts.
    counting.Recorder().SetRecording(false);
    counting.Recorder().SetCounting(true);
    makeCalls(counting);

    // Whole maps are compared, so an additional operation fails the test just as a wrong number
    // does.
    const std::map<std::string, std::size_t> expected = {
        {"IHostQuoteData::GetStockIDByCode", 1},
        {"IHostReport::ReportRequest", 3},
        {"IHostTrade_HK::GetOrderStatus", 3},
        {"IHostTrade_US::GetOrderStatus", 1},
    };
    EXPECT_EQ(recording.Recorder().Counts(), expected);
    EXPECT_EQ(counting.Recorder().Counts(), expected);
    EXPECT_TRUE(counting.Recorder().Calls().empty());
}

TEST(HostSimServices, IntradayDataIsNotReadyBeforeAPullAndSnapshotsAndPlateFetchesAreAccepted) {
    SimHost host;
    IHostQuoteData& data = host.QuoteData();
    INT64 id = data.GetStockIDByCode(L"00700", 1);
    // A pointer that is not null and is used only as a marker: the failed read has to replace it
    // with null, and the 7 in count with 0.
    HostRTDataRecord* rt = reinterpret_cast<HostRTDataRecord*>(&host);
    int count = 7;
    EXPECT_FALSE(data.GetRTData(id, &rt, &count));
    EXPECT_EQ(rt, nullptr);
    EXPECT_EQ(count, 0);
    // The pointer is null by now, and freeing null is allowed.
    data.FreeRTData(rt);
    int snapshotCookie = 0;
    int platesCookie = 0;
    INT64 ids[1] = {id};
    EXPECT_EQ(host.QuoteRequest().RequestSnapshot(&PLUGIN_GUID_SELVANE, ids, 1, &snapshotCookie), 0);
    EXPECT_EQ(host.QuoteRequest().RequestPlatesetIDs(&PLUGIN_GUID_SELVANE, 9700000, &platesCookie), 0);
    EXPECT_NE(snapshotCookie, 0);
    EXPECT_NE(platesCookie, 0);
    // Cookies must differ between kinds of request too, or an answer could be matched to the wrong
    // one.
    EXPECT_NE(snapshotCookie, platesCookie);
}

}  // namespace
