#pragma once
// Thread-safe log of the calls the plug-in makes on the simulated host, for tests.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "hostsim/recording/RecordedCall.h"

namespace hostsim {

class CallRecorder {
public:
    void Record(RecordedCall call);
    // Counts one call while only counting: the operation (and the interface name before it, if apart) is
    // text that lives as long as the host, kept by its address, so a host that counts its calls for hours
    // builds no record and copies no text for each of them.
    void CountCall(const char* operation, const char* interfaceName = nullptr);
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
    bool Recording() const { return m_recording.load(std::memory_order_relaxed); }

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
    // The calls in m_calls by operation, so that a wait for a count does not scan them all at every call.
    std::map<std::string, std::size_t> m_recordedCounts;
    std::map<std::string, std::size_t> m_counts;
    struct LiteralName {
        const char* interfaceName;
        const char* operation;
        bool operator==(const LiteralName&) const = default;
    };
    struct LiteralNameHash {
        std::size_t operator()(const LiteralName& name) const {
            const std::hash<const void*> hash;
            return hash(name.interfaceName) * 31 + hash(name.operation);
        }
    };
    std::unordered_map<LiteralName, std::size_t, LiteralNameHash> m_countsByLiteral;
};

}  // namespace hostsim
