/*
 * Records calls in full and counts them, under two independent switches. Record feeds the call
 * list and, while counting, the counts by name; CountCall feeds counts keyed by text address, and
 * Counts merges the two. One mutex guards all the containers, and each recorded call wakes the
 * threads in WaitForCount.
 */
#include "hostsim/recording/CallRecorder.h"

#include <algorithm>

namespace hostsim {

void CallRecorder::Record(RecordedCall call) {
    // The switches are read outside the lock, so a call already under way may still be kept just
    // after one is turned off.
    if (m_counting.load()) {
        std::lock_guard<std::mutex> guard(m_lock);
        ++m_counts[call.operation];
    }
    if (!m_recording.load()) {
        return;
    }
    // Record takes the id of the thread it runs on, replacing whatever the caller had set.
    call.thread = std::this_thread::get_id();
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // The count must come before the move, which takes the operation's text away.
        ++m_recordedCounts[call.operation];
        m_calls.push_back(std::move(call));
    }
    // All waiters are woken, since they may be waiting for different operations, and only after
    // the lock is free.
    m_changed.notify_all();
}

void CallRecorder::CountCall(const char* operation, const char* interfaceName) {
    if (!m_counting.load()) {
        return;
    }
    std::lock_guard<std::mutex> guard(m_lock);
    ++m_countsByLiteral[LiteralName{interfaceName, operation}];
}

// One literal may sit at several addresses (one per library that names it): their counts add up.
std::map<std::string, std::size_t> CallRecorder::Counts() const {
    std::lock_guard<std::mutex> guard(m_lock);
    std::map<std::string, std::size_t> counts = m_counts;
    for (const auto& [name, count] : m_countsByLiteral) {
        const std::string operation = name.interfaceName == nullptr
                                          ? std::string(name.operation)
                                          : std::string(name.interfaceName) + "::" + name.operation;
        // Adding to the entry joins equal names from both sources: interface A with operation B
        // counts under A::B.
        counts[operation] += count;
    }
    return counts;
}

std::vector<RecordedCall> CallRecorder::Calls() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_calls;
}

std::vector<RecordedCall> CallRecorder::CallsOf(const std::string& operation) const {
    std::lock_guard<std::mutex> guard(m_lock);
    std::vector<RecordedCall> found;
    std::copy_if(m_calls.begin(), m_calls.end(), std::back_inserter(found),
                 [&](const RecordedCall& call) { return call.operation == operation; });
    return found;
}

// The caller must hold the lock already. WaitForCount uses this and not Count, which would lock
// the same mutex a second time.
std::size_t CallRecorder::CountLocked(const std::string& operation) const {
    const auto found = m_recordedCounts.find(operation);
    return found == m_recordedCounts.end() ? 0 : found->second;
}

std::size_t CallRecorder::Count(const std::string& operation) const {
    std::lock_guard<std::mutex> guard(m_lock);
    return CountLocked(operation);
}

bool CallRecorder::WaitForCount(const std::string& operation, std::size_t count,
                                std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> guard(m_lock);
    // The condition is tested before sleeping, so calls recorded since the last Clear count even
    // if they came before the wait.
    return m_changed.wait_for(guard, timeout, [&] { return CountLocked(operation) >= count; });
}

void CallRecorder::Clear() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_calls.clear();
    // Cleared together with the list so that the two agree. The totals behind Counts are kept.
    m_recordedCounts.clear();
}

}  // namespace hostsim
