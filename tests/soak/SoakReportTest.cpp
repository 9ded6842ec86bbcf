// The verdict of a soak run, on outcomes made up from a passing baseline with one change each.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "tools/soak/SoakReport.h"

namespace {

// Two protocols, all answered; the host exited cleanly and its counts lie within the bounds.
SoakOutcome Baseline() {
    // The numbers fit together, so a case that changes one of them upsets a single rule. Whoever
    // changes a number here has to work out the bounds of the cases below again.
    SoakOutcome outcome;
    ProtocolTally& basic = outcome.tally.protocols[1001];
    basic.sent = 10;
    // The answers are keyed by error code, and their sum equals what was sent: 8 + 2 = 10 here, 3
    // + 2 = 5 for 6003.
    basic.answers[0] = 8;
    basic.answers[407] = 2;
    ProtocolTally& place = outcome.tally.protocols[6003];
    place.sent = 5;
    place.answers[0] = 3;
    place.answers[400] = 2;
    // These two were turned away before the host was called, which leaves 5 - 2 = 3 placements for
    // the host to see.
    place.refusedBeforeHost = 2;
    outcome.exit = SoakHost::Exit{true, 0, true};
    // One report for each of the 10 + 5 requests. As all were sent and answered, the bounds meet
    // at 15, and both 14 and 16 fail below.
    outcome.calls["IHostReport::ReportRequest"] = 15;
    outcome.calls["IHostTrade_HK::PlaceOrder"] = 3;
    outcome.tally.connects = 5;
    outcome.slots = 2;
    // With 5 connects and 2 slots, the last close of each slot may be missing, so 3 to 5 reports
    // are accepted; 2 and 6 fail below.
    outcome.calls["IHostQuoteRequest::NotifySocketClosed"] = 4;
    // Seconds into the run and memory in KiB, the two columns of the curve in the report's text.
    outcome.rss = {{0.0, 1000}, {5.0, 1100}};
    return outcome;
}

// The baseline as a quote-only run: its trade row and the host's trade calls go.
void QuoteOnly(SoakOutcome& outcome) {
    outcome.services = SoakServices::Quote;
    outcome.tally.protocols.erase(6003);
    outcome.calls.erase("IHostTrade_HK::PlaceOrder");
    // Has to drop from 15 to 10 along with the 5 trade requests, or the count of reported requests
    // would fail the run by itself.
    outcome.calls["IHostReport::ReportRequest"] = 10;
}

// Subscriptions to everything with a first push: sent, answered with ErrCode 0, and the host's id reads.
void FirstPushes(SoakOutcome& outcome, int protocol, std::uint64_t sent, std::uint64_t answered,
                 std::uint64_t reads) {
    // The bounds on the id reads follow from these numbers: two for each answered first push at
    // the least, two for each sent at the most. With 3 sent and 2 answered that is 4 to 6.
    ProtocolTally& sub = outcome.tally.protocols[protocol];
    sub.sent = sent;
    sub.answers[0] = answered;
    // The rest counts as dropped when the connection closed and not as unanswered, so it does not
    // fail the run by itself.
    sub.droppedAtClose = sent - answered;
    sub.firstPushSent = sent;
    sub.firstPushAnswered = answered;
    // 6100 goes with the HK call and any other number with the US one; the cases pass only 6100
    // and 7100.
    outcome.calls[protocol == 6100 ? "IHostTrade_HK::GetOrderIDList" : "IHostTrade_US::GetOrderIDList"] =
        reads;
    // Adds to the baseline's 15, so that the reported requests stay within their bounds and only
    // the id reads decide.
    outcome.calls["IHostReport::ReportRequest"] += answered;
}

struct VerdictCase {
    const char* name;
    std::function<void(SoakOutcome&)> change;
    // Part of a message is enough, as it is searched for in the joined failures.
    const char* failure;  // a text the failure names; null: the run passes
};

// Each row changes a fresh baseline. Where a limit has two sides, neighbouring rows stand just
// inside and just outside it.
const VerdictCase kVerdictCases[] = {
    {"the baseline passes", [](SoakOutcome&) {}, nullptr},
    {"a request left unanswered where others were answered fails",
     [](SoakOutcome& o) { o.tally.protocols[1001].unanswered = 1; }, "unanswered past their time-out"},
    {"a protocol never answered at all fails",
     [](SoakOutcome& o) {
         // With no answer at all the failure speaks of the protocol as never answered, not of
         // single requests past their time-out.
         o.tally.protocols[6008].sent = 4;
         o.tally.protocols[6008].unanswered = 4;
     },
     "never answered"},
    {"a protocol never answered that may be silent passes",
     [](SoakOutcome& o) {
         // The same outcome as in the row before, made acceptable by naming the protocol in
         // silentOk.
         o.tally.protocols[6008].sent = 4;
         o.tally.protocols[6008].unanswered = 4;
         o.silentOk = {6008};
     },
     nullptr},
    {"a protocol that may be silent but answered some still fails for the rest",
     [](SoakOutcome& o) {
         // One answer proves that the protocol is not silent, so silentOk no longer excuses the
         // other three requests.
         o.tally.protocols[6008].sent = 4;
         o.tally.protocols[6008].answers[0] = 1;
         o.tally.protocols[6008].unanswered = 3;
         o.silentOk = {6008};
     },
     "unanswered past their time-out"},
    {"a reply after the time-out and the margin fails",
     [](SoakOutcome& o) { o.tally.protocols[1001].late = 1; }, "after the request's time-out"},
    {"a 502 before the time-out fails", [](SoakOutcome& o) { o.tally.protocols[6003].early502 = 1; },
     "502 replies before"},
    {"a reply with another Cookie fails", [](SoakOutcome& o) { o.tally.protocols[6003].cookieMismatch = 1; },
     "another request's Cookie"},
    {"a push never asked for fails", [](SoakOutcome& o) { o.tally.protocols[6200].foreignPushes = 1; },
     "never asked for"},
    {"a reply to nothing fails", [](SoakOutcome& o) { o.tally.protocols[1037].unexpected = 1; },
     "replies to no request"},
    {"a connection closed by the server fails", [](SoakOutcome& o) { o.tally.closedByServer = 1; },
     "closed by the server"},
    {"a refusal with few slots fails", [](SoakOutcome& o) { o.tally.refusedAtLimit = 1; },
     "connections refused"},
    {"a refusal with slots near the limit passes",
     [](SoakOutcome& o) {
         // The same single refusal fails with the baseline's 2 slots, far from the limit, and is
         // accepted with 64.
         o.tally.refusedAtLimit = 1;
         o.slots = 64;
     },
     nullptr},
    {"a half-closed connection left open fails", [](SoakOutcome& o) { o.tally.halfCloseNoEof = 1; },
     "did not close"},
    {"a message that is no JSON fails", [](SoakOutcome& o) { o.tally.unparsable = 1; }, "not a JSON object"},
    {"a refused connect fails", [](SoakOutcome& o) { o.tally.connectFailures = 1; }, "connects refused"},
    {"a host that ended during the run fails", [](SoakOutcome& o) { o.crashedDuringRun = true; },
     "ended during the run"},
    {"a host exit status other than 0 fails", [](SoakOutcome& o) { o.exit.status = 1; },
     "exited with status 1"},
    {"a host ended by a signal fails",
     [](SoakOutcome& o) {
         // When the host did not exit by itself, the status is read as the number of the signal
         // that ended it.
         o.exit.exited = false;
         o.exit.status = 11;
     },
     "by signal 11"},
    {"a host that had to be killed fails", [](SoakOutcome& o) { o.exit.inTime = false; }, "was killed"},
    {"a sanitizer report fails", [](SoakOutcome& o) { o.alarms = {"==1==ERROR: AddressSanitizer: x"}; },
     "AddressSanitizer"},
    {"no call counts fail", [](SoakOutcome& o) { o.calls.clear(); }, "no call counts"},
    {"more requests reported than sent fail",
     [](SoakOutcome& o) { o.calls["IHostReport::ReportRequest"] = 16; }, "requests reported to the host"},
    {"fewer requests reported than answered fail",
     [](SoakOutcome& o) { o.calls["IHostReport::ReportRequest"] = 14; }, "requests reported to the host"},
    {"a close reported twice to the host fails",
     [](SoakOutcome& o) { o.calls["IHostQuoteRequest::NotifySocketClosed"] = 6; },
     "closed connections reported"},
    {"a close that never reached the host fails",
     [](SoakOutcome& o) { o.calls["IHostQuoteRequest::NotifySocketClosed"] = 2; },
     "closed connections reported"},
    {"a connection refused at the limit is never reported closed",
     [](SoakOutcome& o) {
         // Of the 5 connects 2 were refused, which leaves 3 that can be reported closed, and the 2
         // reports lie within that.
         o.slots = 64;
         o.tally.refusedAtLimit = 2;
         o.calls["IHostQuoteRequest::NotifySocketClosed"] = 2;
     },
     nullptr},
    {"the last close of each slot may still be on its way",
     [](SoakOutcome& o) { o.calls["IHostQuoteRequest::NotifySocketClosed"] = 3; }, nullptr},
    {"a placement sent twice to the host fails",
     [](SoakOutcome& o) { o.calls["IHostTrade_HK::PlaceOrder"] = 4; }, "IHostTrade_HK::PlaceOrder called 4"},
    {"fewer placements at the host than answered fail",
     [](SoakOutcome& o) { o.calls["IHostTrade_HK::PlaceOrder"] = 2; }, "IHostTrade_HK::PlaceOrder called 2"},
    {"two id reads for each first push of everything pass",
     [](SoakOutcome& o) { FirstPushes(o, 6100, 3, 3, 6); }, nullptr},
    {"a first push that read the ids once fails", [](SoakOutcome& o) { FirstPushes(o, 6100, 3, 3, 5); },
     "IHostTrade_HK::GetOrderIDList called 5 times for first pushes of 6100, outside [6, 6]"},
    {"more id reads than two per first push fail", [](SoakOutcome& o) { FirstPushes(o, 7100, 2, 2, 5); },
     "IHostTrade_US::GetOrderIDList called 5 times for first pushes of 7100, outside [4, 4]"},
    {"a first push sent before a close may have read unanswered",
     [](SoakOutcome& o) { FirstPushes(o, 7100, 3, 2, 6); }, nullptr},
    {"id reads without a first push fail",
     [](SoakOutcome& o) { o.calls["IHostTrade_HK::GetOrderIDList"] = 2; },
     "IHostTrade_HK::GetOrderIDList called 2 times for first pushes of 6100, outside [0, 0]"},
    {"a quote-only run without trade requests passes", QuoteOnly, nullptr},
    {"a quote-only run that sent a trade request fails",
     [](SoakOutcome& o) {
         // Makes the run quote-only first, then adds one trade request. It is booked as dropped at
         // the close, so nothing is left unanswered and the sending itself is what fails.
         QuoteOnly(o);
         o.tally.protocols[6007].sent = 1;
         o.tally.protocols[6007].droppedAtClose = 1;
     },
     "6007: 1 requests sent although the run does not drive"},
    {"a trade host call in a quote-only run fails",
     [](SoakOutcome& o) {
         // No trade request was sent here; a single trade call at the host is enough to fail the
         // run.
         QuoteOnly(o);
         o.calls["IHostTrade_US::QueryOrderList"] = 1;
     },
     "IHostTrade_US::QueryOrderList called 1 times although"},
    {"the trade sweeps' clock reads in a quote-only run pass",
     [](SoakOutcome& o) {
         // GetServerTime is let through although it belongs to a trade interface, unlike the order
         // query in the row before.
         QuoteOnly(o);
         o.calls["IHostTrade_HK::GetServerTime"] = 3;
     },
     nullptr},
    {"a trade-only run with basic prices for its orders passes",
     [](SoakOutcome& o) {
         // The baseline's ten requests of 1001 stay in the tally and pass as well, so basic prices
         // are accepted both as requests and as subscriptions at the host.
         o.services = SoakServices::Trade;
         o.calls["IHostQuoteRequest::SubscribeBasicPrice"] = 3;
     },
     nullptr},
    {"a subscription at the host in a trade-only run fails",
     [](SoakOutcome& o) {
         // Of the two subscriptions tried in a trade-only run, this one has no exemption and
         // fails.
         o.services = SoakServices::Trade;
         o.calls["IHostQuoteRequest::SubscribeGearPrice"] = 2;
     },
     "IHostQuoteRequest::SubscribeGearPrice called 2 times although"},
};

TEST(SoakReport, VerdictFollowsTheOutcome) {
    for (const VerdictCase& row : kVerdictCases) {
        // The rows share one test, so the name in the trace is what tells which of them failed.
        SCOPED_TRACE(row.name);
        // Built anew for each row, so a change never reaches the next one.
        SoakOutcome outcome = Baseline();
        row.change(outcome);
        const SoakReport report(outcome);
        std::string failures;
        for (const std::string& failure : report.Failures()) {
            // Joined into one text, both for the search and for showing what was found instead
            // when a check fails.
            failures += failure + "\n";
        }
        // A passing row must have no failure whatever, while a failing row only needs its own text
        // among those reported.
        if (row.failure == nullptr) {
            EXPECT_TRUE(report.Failures().empty()) << failures;
            // The verdict in the text is checked next to the list, so the two cannot disagree.
            EXPECT_NE(report.Text().find("soak passed"), std::string::npos);
        } else {
            EXPECT_NE(failures.find(row.failure), std::string::npos) << failures;
            EXPECT_NE(report.Text().find("soak FAILED"), std::string::npos);
        }
    }
}

TEST(SoakReport, TextShowsTheCurveAndTheSilentProtocols) {
    SoakOutcome outcome = Baseline();
    outcome.tally.protocols[6008].sent = 4;
    outcome.tally.protocols[6008].unanswered = 4;
    // Listed as allowed to be silent, the protocol is still shown in the text with the number of
    // requests it left unanswered.
    outcome.silentOk = {6008};
    const std::string text = SoakReport(outcome).Text();
    EXPECT_NE(text.find("(no reply at all)"), std::string::npos) << text;
    EXPECT_NE(text.find("6008: never answered (4 sent)"), std::string::npos) << text;
    // This is the baseline's second memory sample, {5.0, 1100}. The spaces between the columns are
    // part of the text searched for, so a change of column width has to be made here too.
    EXPECT_NE(text.find("5.0 s      1100 KiB"), std::string::npos) << text;
}

}  // namespace
