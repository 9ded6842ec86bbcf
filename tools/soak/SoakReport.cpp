/*
 * Judges a finished soak run by comparing what the clients counted with what the host process did
 * and recorded. The constructor runs all checks over the outcome; they add to m_failures, m_notes
 * and m_callLines, and Text later prints these beside the tables. Host calls are mostly held to a
 * range, from what the replies prove to what the requests sent allow, because a request in flight
 * at a close may or may not have run. The verdict depends on m_failures alone: notes, incidents,
 * memory and CPU time are printed but fail nothing.
 */
#include "tools/soak/SoakReport.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace {

// A host operation that carries one client instruction, and the requests that ask for it.
struct InstructionRow {
    const char* operation;
    int protocol;
    bool
        answerMeansCalled;  // an ErrCode 0 reply proves the host was called (an unlock may be answered alone)
};

// Only the two PlaceOrder rows have a lower bound. For the others an ErrCode 0 reply is not taken
// as proof of a host call, so just the upper bound is checked.
constexpr InstructionRow kInstructions[] = {
    {"IHostTrade_HK::UnlockTrade", 6006, false},    {"IHostTrade_HK::PlaceOrder", 6003, true},
    {"IHostTrade_US::PlaceOrder", 7003, true},      {"IHostTrade_HK::ChangeOrder", 6005, false},
    {"IHostTrade_US::ChangeOrder", 7005, false},    {"IHostTrade_HK::SetOrderStatus", 6004, false},
    {"IHostTrade_US::SetOrderStatus", 7004, false},
};

// A host read that each request of a kind makes a fixed number of times: a subscription to everything with
// a first push asks for the order ids twice, for their count and then for the ids, also when there are none.
constexpr struct {
    const char* operation;
    int protocol;
    // Scales both ends of the allowed range: with 2 per request, 3 subscriptions sent and 2
    // answered allow 4 to 6 calls.
    std::uint64_t perRequest;
} kFirstPushReads[] = {
    {"IHostTrade_HK::GetOrderIDList", 6100, 2},
    {"IHostTrade_US::GetOrderIDList", 7100, 2},
};

// Host operations that only requests of a service reach: a run that does not drive the service must not
// see them called.
constexpr struct {
    // The kind of run in which the operations are forbidden, not the service they belong to: a
    // Quote run must not reach IHostTrade_. A run of All matches no row.
    SoakServices services;
    const char* operationPrefix;
} kUndrivenOperations[] = {
    {SoakServices::Quote, "IHostTrade_"},
    {SoakServices::Trade, "IHostQuoteRequest::SubscribeGearPrice"},
    {SoakServices::Trade, "IHostQuoteRequest::SubscribeTicker"},
    {SoakServices::Trade, "IHostQuoteRequest::SubscribeRTData"},
    {SoakServices::Trade, "IHostQuoteRequest::SubscribeKLData"},
    {SoakServices::Trade, "IHostQuoteRequest::SubscribeBrokerQueue"},
    {SoakServices::Trade, "IHostQuoteData::SetStockPush"},
};
// The trade servers' periodic sweeps read the host's clock whatever the clients send.
constexpr const char* kSweepOperation = "::GetServerTime";

// The size is compared first because the subtraction is unsigned and would wrap for a text shorter
// than the ending.
bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The largest number of slots for which a refused connection counts as a failure.
constexpr int kUnrefusedSlots = 32;

constexpr const char* kReportOperation = "IHostReport::ReportRequest";
constexpr const char* kClosedOperation = "IHostQuoteRequest::NotifySocketClosed";

// The values pass through C variadic arguments, so each must match its format specifier exactly.
// That is why callers cast 64-bit counts to unsigned long long and pass c_str() for strings. Text
// beyond 511 characters is cut off.
std::string Format(const char* format, auto... values) {
    char line[512];
    std::snprintf(line, sizeof line, format, values...);
    return line;
}

// Lists the replies by code, such as "0:120 502:3" for 120 replies with ErrCode 0 and 3 with 502,
// or "-" when there were none.
std::string ErrCodes(const ProtocolTally& tally) {
    std::string text;
    for (const auto& [code, count] : tally.answers) {
        if (!text.empty()) text += ' ';
        text += std::to_string(code);
        text += ':';
        text += std::to_string(count);
    }
    return text.empty() ? "-" : text;
}

}  // namespace

// Every check runs even after an earlier one has failed, so one report shows all the failures, in
// the order of these calls.
SoakReport::SoakReport(const SoakOutcome& outcome) : m_outcome(outcome) {
    CheckHost();
    CheckConnections();
    CheckProtocols();
    CheckCallCounts();
}

void SoakReport::CheckHost() {
    // Independent of the exit checks below: a host that crashed with signal 11 during the run
    // yields two failures, this one and the one naming the signal.
    if (m_outcome.crashedDuringRun) {
        m_failures.push_back("vorn-host ended during the run");
    }
    // Tested before the exit kind, because a host killed for hanging also ended by a signal and
    // would otherwise be reported as a crash with signal 9.
    if (!m_outcome.exit.inTime) {
        m_failures.push_back("vorn-host did not stop within a minute of SIGTERM and was killed");
    } else if (!m_outcome.exit.exited) {
        m_failures.push_back(Format("vorn-host ended by signal %d", m_outcome.exit.status));
    } else if (m_outcome.exit.status != 0) {
        m_failures.push_back(Format("vorn-host exited with status %d", m_outcome.exit.status));
    }
    // Alarms fail the run even when the host exited with status 0.
    for (const std::string& alarm : m_outcome.alarms) {
        m_failures.push_back("vorn-host: " + alarm);
    }
}

void SoakReport::CheckConnections() {
    const SoakTally& tally = m_outcome.tally;
    // A count of zero is the passing case and adds nothing.
    const auto fail = [&](std::uint64_t count, const char* what) {
        if (count != 0) {
            m_failures.push_back(Format("%llu %s", static_cast<unsigned long long>(count), what));
        }
    };
    fail(tally.connectFailures, "connects refused or failed");
    fail(tally.closedByServer, "connections closed by the server while the client read and wrote");
    // The server refuses a 65th connection. Half the limit leaves room for every close still on its way, so
    // with so few slots a refusal means the server holds connections that were closed.
    if (m_outcome.slots <= kUnrefusedSlots) {
        fail(tally.refusedAtLimit, "connections refused although fewer than half the limit were open");
    }
    fail(tally.halfCloseNoEof, "half-closed connections the server did not close within the margin");
    fail(tally.unparsable, "messages that are not a JSON object with a Protocol");
}

void SoakReport::CheckProtocols() {
    for (const auto& [number, tally] : m_outcome.tally.protocols) {
        const int protocol = number;  // this clang does not capture structured bindings in lambdas
        const auto fail = [&](std::uint64_t count, const char* what) {
            if (count != 0) {
                m_failures.push_back(
                    Format("%d: %llu %s", protocol, static_cast<unsigned long long>(count), what));
            }
        };
        fail(tally.unexpected, "replies to no request of the connection");
        fail(tally.late, "replies after the request's time-out and the margin");
        fail(tally.early502, "502 replies before the time-out could have run out");
        fail(tally.cookieMismatch, "replies with another request's Cookie");
        fail(tally.foreignPushes, "pushes the connection never asked for");
        // The count comes from the clients, so a failure here points at the soak's own request mix
        // and not at the host.
        if (!SoakClient::Drives(m_outcome.services, protocol)) {
            fail(tally.sent, "requests sent although the run does not drive their service");
        }
        if (tally.unanswered == 0) {
            continue;
        }
        // Silence is excused only while it is total. With 40 sent, none answered and 38
        // unanswered, a protocol listed in silentOk yields a note and any other a failure. After a
        // single reply a listed protocol is held to the same rule as the rest, in the last branch.
        if (tally.Answered() == 0 && m_outcome.silentOk.count(protocol) != 0) {
            m_notes.push_back(Format("%d: never answered (%llu sent), allowed as not built yet", protocol,
                                     static_cast<unsigned long long>(tally.sent)));
        } else if (tally.Answered() == 0) {
            fail(tally.unanswered, "requests never answered (the protocol got no reply at all)");
        } else {
            fail(tally.unanswered, "requests unanswered past their time-out and the margin");
        }
    }
}

void SoakReport::CheckCallCounts() {
    // Without counts every operation would read as 0 and each lower bound above 0 would fail,
    // hiding the real cause. The first-push and undriven checks are skipped as well.
    if (m_outcome.calls.empty()) {
        m_failures.push_back("vorn-host wrote no call counts");
        return;
    }
    // Every request that reached the plug-in's servers is reported once: at least the ones answered, at most
    // the ones sent (a request sent just before a close may be dropped unreported).
    std::uint64_t sent = 0;
    // Both sums run over all protocols, since the report operation is counted without regard to
    // the protocol.
    std::uint64_t answered = 0;
    for (const auto& [protocol, tally] : m_outcome.tally.protocols) {
        sent += tally.sent;
        answered += tally.Answered();
    }
    const std::uint64_t reported = Called(kReportOperation);
    m_callLines.push_back(Format("  %-32s %10llu   (answered %llu, sent %llu)", kReportOperation,
                                 static_cast<unsigned long long>(reported),
                                 static_cast<unsigned long long>(answered),
                                 static_cast<unsigned long long>(sent)));
    // With 950 answered and 960 sent, 950 to 960 reports pass. Fewer means an answered request
    // went unreported, more means one was reported twice or was never sent.
    if (reported < answered || reported > sent) {
        m_failures.push_back(Format("requests reported to the host: %llu, outside [answered %llu, sent %llu]",
                                    static_cast<unsigned long long>(reported),
                                    static_cast<unsigned long long>(answered),
                                    static_cast<unsigned long long>(sent)));
    }
    // Each closed connection reaches the host once; only the last close of each slot may still be on its way
    // when the host is stopped.
    // A connection refused at the limit is closed by the accept thread alone and never reported.
    const std::uint64_t connects = m_outcome.tally.connects - m_outcome.tally.refusedAtLimit;
    // The minimum keeps the unsigned lower bound from wrapping: 300 connections on 24 slots allow
    // 276 to 300 reports, while 10 connections on 24 slots allow 0 to 10.
    const std::uint64_t slack =
        std::min<std::uint64_t>(connects, static_cast<std::uint64_t>(m_outcome.slots));
    const std::uint64_t closed = Called(kClosedOperation);
    m_callLines.push_back(
        Format("  %-32s %10llu   (connections accepted %llu, of which the last %llu may be unreported)",
               kClosedOperation, static_cast<unsigned long long>(closed),
               static_cast<unsigned long long>(connects), static_cast<unsigned long long>(slack)));
    if (closed > connects || closed < connects - slack) {
        m_failures.push_back(Format("closed connections reported to the host: %llu, outside [%llu, %llu]",
                                    static_cast<unsigned long long>(closed),
                                    static_cast<unsigned long long>(connects - slack),
                                    static_cast<unsigned long long>(connects)));
    }
    // No instruction reaches the host twice: its calls stay within the requests that could have reached it.
    for (const InstructionRow& row : kInstructions) {
        const ProtocolTally& tally = TallyOf(row.protocol);
        const std::uint64_t host = Called(row.operation);
        // Requests refused before the host cannot have caused a call. With 50 sent, 8 refused and
        // 30 answered with ErrCode 0, PlaceOrder may be called 30 to 42 times and ChangeOrder 0 to
        // 42. The subtraction is unsigned, so refusedBeforeHost must count only requests that sent
        // counts too.
        const std::uint64_t most = tally.sent - tally.refusedBeforeHost;
        const std::uint64_t least = row.answerMeansCalled ? tally.Answered(0) : 0;
        // The line is kept whether or not the range holds, so that the report shows the numbers
        // behind a pass as well.
        m_callLines.push_back(Format(
            "  %-32s %10llu   (%d: sent %llu, refused before the host %llu, ErrCode 0 %llu)", row.operation,
            static_cast<unsigned long long>(host), row.protocol, static_cast<unsigned long long>(tally.sent),
            static_cast<unsigned long long>(tally.refusedBeforeHost),
            static_cast<unsigned long long>(tally.Answered(0))));
        if (host > most || host < least) {
            m_failures.push_back(Format(
                "%s called %llu times for %llu requests of %d that could reach it (at least %llu)",
                row.operation, static_cast<unsigned long long>(host), static_cast<unsigned long long>(most),
                row.protocol, static_cast<unsigned long long>(least)));
        }
    }
    CheckFirstPushReads();
    CheckUndrivenCalls();
}

// Between the subscriptions answered and those sent: one sent just before a close may have run unanswered.
void SoakReport::CheckFirstPushReads() {
    // When a run sent no such subscription the range is 0 to 0, so a single call fails. The check
    // therefore relies on nothing else in a soak run asking the host for order ids; a new request
    // that does so must be added to the range.
    for (const auto& row : kFirstPushReads) {
        const ProtocolTally& tally = TallyOf(row.protocol);
        const std::uint64_t host = Called(row.operation);
        const std::uint64_t most = row.perRequest * tally.firstPushSent;
        const std::uint64_t least = row.perRequest * tally.firstPushAnswered;
        m_callLines.push_back(
            Format("  %-32s %10llu   (%d with a first push of everything: sent %llu, ErrCode 0 %llu)",
                   row.operation, static_cast<unsigned long long>(host), row.protocol,
                   static_cast<unsigned long long>(tally.firstPushSent),
                   static_cast<unsigned long long>(tally.firstPushAnswered)));
        if (host > most || host < least) {
            m_failures.push_back(Format("%s called %llu times for first pushes of %d, outside [%llu, %llu]",
                                        row.operation, static_cast<unsigned long long>(host), row.protocol,
                                        static_cast<unsigned long long>(least),
                                        static_cast<unsigned long long>(most)));
        }
    }
}

// An operation missing from the host's file counts as 0 calls. A name in the tables above that
// differs from the host's spelling reads as 0 too, and where the lower bound is 0 it would pass
// unnoticed.
std::uint64_t SoakReport::Called(const char* operation) const {
    auto found = m_outcome.calls.find(operation);
    return found == m_outcome.calls.end() ? 0 : found->second;
}

// Returns a reference, so a protocol without an entry gets one shared, all-zero tally that
// outlives the call. Its range then becomes 0 to 0, and any host call for it is a failure.
const ProtocolTally& SoakReport::TallyOf(int protocol) const {
    static const ProtocolTally kNone;
    auto found = m_outcome.tally.protocols.find(protocol);
    return found == m_outcome.tally.protocols.end() ? kNone : found->second;
}

void SoakReport::CheckUndrivenCalls() {
    for (const auto& row : kUndrivenOperations) {
        if (row.services != m_outcome.services) {
            continue;
        }
        for (const auto& [operation, count] : m_outcome.calls) {
            // rfind from position 0 matches only at the start of the name, so "IHostTrade_" covers
            // both the HK and the US operations. In a Quote run one call of
            // IHostTrade_HK::PlaceOrder fails, while any number of IHostTrade_HK::GetServerTime
            // calls passes.
            if (count != 0 && operation.rfind(row.operationPrefix, 0) == 0 &&
                !EndsWith(operation, kSweepOperation)) {
                m_failures.push_back(Format("%s called %llu times although the run sent no request for it",
                                            operation.c_str(), static_cast<unsigned long long>(count)));
            }
        }
    }
}

std::string SoakReport::ProtocolTable() const {
    std::string text =
        "protocol     sent  answered unanswered  dropped  slowest-ms     502-after-ms  pushes  "
        "ErrCode:replies\n";
    for (const auto& [protocol, tally] : m_outcome.tally.protocols) {
        std::string note;
        // The first note marks an unexpected silence and needs at least one request sent; the
        // second marks protocols for which silence is the expected result.
        if (tally.sent != 0 && tally.Answered() == 0 && !SoakClient::NeverAnswered(protocol)) {
            note = "  (no reply at all)";
        } else if (SoakClient::NeverAnswered(protocol)) {
            note = "  (never answered by design)";
        }
        // A negative first502Ms means that no 502 reply was seen. Otherwise the column shows the
        // two times as a span, such as "5003-5120".
        const std::string timedOut = tally.first502Ms < 0
                                         ? std::string("-")
                                         : Format("%lld-%lld", static_cast<long long>(tally.first502Ms),
                                                  static_cast<long long>(tally.last502Ms));
        // The widths here follow the header line above, so a changed column has to be changed in
        // both.
        text += Format("%8d %8llu %9llu %10llu %8llu %11lld %16s %7llu  %s%s\n", protocol,
                       static_cast<unsigned long long>(tally.sent),
                       static_cast<unsigned long long>(tally.Answered()),
                       static_cast<unsigned long long>(tally.unanswered),
                       static_cast<unsigned long long>(tally.droppedAtClose),
                       static_cast<long long>(tally.slowestMs), timedOut.c_str(),
                       static_cast<unsigned long long>(tally.pushes), ErrCodes(tally).c_str(), note.c_str());
    }
    return text;
}

// No check reads these samples, so steady growth shows here without failing the run and has to be
// judged by the reader.
std::string SoakReport::RssCurve() const {
    std::string text = "vorn-host resident memory (VmRSS):\n";
    for (const RssSample& sample : m_outcome.rss) {
        text += Format("  %7.1f s %9llu KiB\n", sample.seconds, static_cast<unsigned long long>(sample.kib));
    }
    return text;
}

std::string SoakReport::Text() const {
    const SoakTally& tally = m_outcome.tally;
    std::string text = ProtocolTable();
    std::string kinds;
    // Each entry brings its own leading blank, which is why the format below has none after
    // "closes by the client:".
    for (const auto& [kind, count] : tally.closeKinds) {
        kinds += " " + kind + ":" + std::to_string(count);
    }
    text += Format(
        "connections: %llu opened, %llu failed, %llu refused at the limit; closes by the client:%s; "
        "half-closed %llu, read after the half close %llu messages\n",
        static_cast<unsigned long long>(tally.connects),
        static_cast<unsigned long long>(tally.connectFailures),
        static_cast<unsigned long long>(tally.refusedAtLimit), kinds.c_str(),
        static_cast<unsigned long long>(tally.halfCloses),
        static_cast<unsigned long long>(tally.afterCloseMessages));
    text += RssCurve();
    text += Format("vorn-host CPU time: %.1f s in %.1f s\n", m_outcome.hostCpuSeconds, m_outcome.seconds);
    text += "host calls:\n";
    // Filled by the call count checks while the constructor ran; empty when the host wrote no
    // counts.
    for (const std::string& line : m_callLines) {
        text += line + "\n";
    }
    for (const std::string& note : m_notes) {
        text += "note: " + note + "\n";
    }
    for (const std::string& incident : tally.incidents) {
        text += "incident: " + incident + "\n";
    }
    // Failures come last, right above the verdict, where they are easy to find below the long
    // tables.
    for (const std::string& failure : m_failures) {
        text += "FAIL: " + failure + "\n";
    }
    text += m_failures.empty() ? "soak passed\n" : "soak FAILED\n";
    return text;
}
