#pragma once
// Thread-safe log of the calls the plug-in makes on the simulated host, for tests.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "hostsim/recording/RecordedCall.h"

namespace hostsim {

class CallRecorder {
public:
    void Record(RecordedCall call);
    // While off, Record keeps nothing (a long-running host would otherwise grow without end).
    void SetRecording(bool on) { m_recording.store(on); }
    // While on, Record counts every call by operation, also while not recording (a count per operation
    // stays small however long the host runs).
    void SetCounting(bool on) { m_counting.store(on); }
    std::map<std::string, std::size_t> Counts() const;
    // Whether Record keeps or counts anything: a call that is neither need not be built.
    bool KeepsAnything() const {
        return m_recording.load(std::memory_order_relaxed) || m_counting.load(std::memory_order_relaxed);
    }

    std::vector<RecordedCall> Calls() const;
    std::vector<RecordedCall> CallsOf(const std::string& operation) const;
    std::size_t Count(const std::string& operation) const;
    // Waits until at least count calls of the operation were recorded; false when the deadline passed.
    bool WaitForCount(const std::string& operation, std::size_t count,
                      std::chrono::milliseconds timeout) const;
    void Clear();

private:
    std::size_t CountLocked(const std::string& operation) const;

    std::atomic<bool> m_recording{true};
    std::atomic<bool> m_counting{false};
    mutable std::mutex m_lock;
    mutable std::condition_variable m_changed;
    std::vector<RecordedCall> m_calls;
    std::map<std::string, std::size_t> m_counts;
};

}  // namespace hostsim
