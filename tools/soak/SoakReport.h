#pragma once
// The soak's findings: the per-protocol table, the pushes, the connections, the host's resident memory over
// time and its call counts, checked against what the clients sent and received. Written to standard output
// by the driver's main thread once the run ended; Failures() lists every fault, empty when the run passed.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tools/soak/SoakClient.h"
#include "tools/soak/SoakHost.h"
#include "tools/soak/SoakTally.h"

struct RssSample {
    double seconds;
    std::uint64_t kib;
};

struct SoakOutcome {
    SoakTally tally;
    std::vector<RssSample> rss;
    double hostCpuSeconds = 0;  // user and system time of all its threads
    double seconds = 0;         // from the start until the host was stopped
    std::map<std::string, std::uint64_t> calls;
    SoakHost::Exit exit;
    bool crashedDuringRun = false;
    std::vector<std::string> alarms;
    std::set<int> silentOk;  // protocols that may stay wholly unanswered (handlers not built yet)
    int slots = 0;           // connection slots; a slot's last close may still be on its way at the end
    SoakServices services = SoakServices::All;  // the requests the run drove
};

class SoakReport {
public:
    explicit SoakReport(const SoakOutcome& outcome);
    std::string Text() const;
    const std::vector<std::string>& Failures() const { return m_failures; }

private:
    void CheckProtocols();
    void CheckConnections();
    void CheckHost();
    void CheckCallCounts();
    void CheckFirstPushReads();
    void CheckUndrivenCalls();
    // How often the host saw the operation (0 when never).
    std::uint64_t Called(const char* operation) const;
    // The clients' tally of the protocol (all zero when none was sent).
    const ProtocolTally& TallyOf(int protocol) const;
    std::string ProtocolTable() const;
    std::string RssCurve() const;
    std::string CallTable() const;

    const SoakOutcome& m_outcome;
    std::vector<std::string> m_failures;
    std::vector<std::string> m_notes;
    std::vector<std::string> m_callLines;
};
