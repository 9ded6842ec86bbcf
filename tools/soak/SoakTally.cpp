/*
 * Adds up reply counts and folds one tally into another. In a merge the counters are summed, the
 * reply times keep their extremes, and the incident texts go through the same capped append that
 * records them. Nothing here locks, so a tally must not be read or merged while another thread
 * still writes it.
 */
#include "tools/soak/SoakTally.h"

std::uint64_t ProtocolTally::Answered() const {
    std::uint64_t all = 0;
    for (const auto& [code, count] : answers) {
        all += count;
    }
    return all;
}

std::uint64_t ProtocolTally::Answered(std::int64_t errCode) const {
    auto found = answers.find(errCode);
    return found == answers.end() ? 0 : found->second;
}

namespace {

constexpr std::size_t kIncidentsKept = 20;

}  // namespace

// Texts beyond the first 20 are dropped silently; the counters are unaffected. As merging also
// ends here, the tallies merged first fill the list.
void SoakTally::Note(std::string incident) {
    if (incidents.size() < kIncidentsKept) {
        incidents.push_back(std::move(incident));
    }
}

void SoakTally::Merge(const SoakTally& other) {
    for (const auto& [protocol, theirs] : other.protocols) {
        ProtocolTally& mine = protocols[protocol];
        mine.sent += theirs.sent;
        for (const auto& [code, count] : theirs.answers) {
            mine.answers[code] += count;
        }
        mine.unanswered += theirs.unanswered;
        mine.late += theirs.late;
        mine.early502 += theirs.early502;
        mine.refusedBeforeHost += theirs.refusedBeforeHost;
        mine.cookieMismatch += theirs.cookieMismatch;
        mine.droppedAtClose += theirs.droppedAtClose;
        mine.pushes += theirs.pushes;
        mine.foreignPushes += theirs.foreignPushes;
        mine.unexpected += theirs.unexpected;
        mine.firstPushSent += theirs.firstPushSent;
        mine.firstPushAnswered += theirs.firstPushAnswered;
        if (theirs.slowestMs > mine.slowestMs) {
            mine.slowestMs = theirs.slowestMs;
        }
        // -1 means no 502 yet, so a plain minimum would stick at -1. From -1, merging 3100 gives
        // 3100, then 2900 gives 2900, and another -1 changes nothing.
        if (theirs.first502Ms >= 0 && (mine.first502Ms < 0 || theirs.first502Ms < mine.first502Ms)) {
            mine.first502Ms = theirs.first502Ms;
        }
        if (theirs.last502Ms > mine.last502Ms) {
            mine.last502Ms = theirs.last502Ms;
        }
    }
    connects += other.connects;
    connectFailures += other.connectFailures;
    closedByServer += other.closedByServer;
    refusedAtLimit += other.refusedAtLimit;
    halfCloses += other.halfCloses;
    halfCloseNoEof += other.halfCloseNoEof;
    afterCloseMessages += other.afterCloseMessages;
    unparsable += other.unparsable;
    partialLines += other.partialLines;
    for (const auto& [kind, count] : other.closeKinds) {
        closeKinds[kind] += count;
    }
    for (const std::string& incident : other.incidents) {
        Note(incident);
    }
}
