#pragma once
// Thread-safe log of the calls the plug-in makes on the simulated host, for tests.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "hostsim/recording/RecordedCall.h"

namespace hostsim {

class CallRecorder {
public:
    void Record(RecordedCall call);

    std::vector<RecordedCall> Calls() const;
    std::vector<RecordedCall> CallsOf(const std::string& operation) const;
    std::size_t Count(const std::string& operation) const;
    // Waits until at least count calls of the operation were recorded; false when the deadline passed.
    bool WaitForCount(const std::string& operation, std::size_t count,
                      std::chrono::milliseconds timeout) const;
    void Clear();

private:
    std::size_t CountLocked(const std::string& operation) const;

    mutable std::mutex m_lock;
    mutable std::condition_variable m_changed;
    std::vector<RecordedCall> m_calls;
};

}  // namespace hostsim
