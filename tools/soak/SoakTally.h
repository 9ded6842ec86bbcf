#pragma once
// What one connection slot of the soak saw, per protocol: requests sent and how each ended, pushes received,
// and the faults found. Each slot thread fills its own tally; the driver merges them once the threads ended.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct ProtocolTally {
    std::uint64_t sent = 0;
    std::map<std::int64_t, std::uint64_t> answers;  // ErrCode -> replies
    std::uint64_t unanswered = 0;                   // no reply within the time-out and the margin
    std::uint64_t late = 0;                         // a reply that came after the request was given up
    std::uint64_t early502 = 0;                     // a 502 before the time-out could have run out
    std::uint64_t refusedBeforeHost = 0;  // "not unlocked" or "bad parameter": the host was not asked
    std::uint64_t cookieMismatch = 0;     // a trade reply whose Cookie is not the request's
    std::uint64_t droppedAtClose = 0;     // still waiting when the client closed its connection
    std::uint64_t pushes = 0;
    std::uint64_t foreignPushes = 0;  // a push this connection never asked for
    std::uint64_t unexpected = 0;     // a reply to no request of this connection
    std::int64_t slowestMs = 0;       // slowest reply
    // Subscriptions to everything of an environment that ask for a first push: sent, and answered ErrCode 0.
    std::uint64_t firstPushSent = 0;
    std::uint64_t firstPushAnswered = 0;
    std::int64_t first502Ms = -1;  // the quickest and the slowest 502 reply (-1: none)
    std::int64_t last502Ms = -1;

    std::uint64_t Answered() const;
    std::uint64_t Answered(std::int64_t errCode) const;
};

struct SoakTally {
    std::map<int, ProtocolTally> protocols;
    std::uint64_t connects = 0;
    std::uint64_t connectFailures = 0;
    std::uint64_t closedByServer = 0;      // the server ended a connection the client had not closed
    std::uint64_t refusedAtLimit = 0;      // ... before it sent anything: refused at the connection limit
    std::uint64_t halfCloses = 0;          // the client stopped writing and read until the server closed
    std::uint64_t halfCloseNoEof = 0;      // ... and the server did not close within the margin
    std::uint64_t afterCloseMessages = 0;  // messages read after the client stopped writing
    std::uint64_t unparsable = 0;          // a message out that is not a JSON object with a Protocol
    std::uint64_t partialLines = 0;        // connections closed in the middle of a request line
    std::map<std::string, std::uint64_t> closeKinds;
    // The first faults in words (what, protocol, when), for the report.
    std::vector<std::string> incidents;

    void Note(std::string incident);
    void Merge(const SoakTally& other);
};
