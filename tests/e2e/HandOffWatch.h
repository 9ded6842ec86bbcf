#pragma once
// Counts the cross-thread sends the window-thread layer queues (the network threads' synchronous hand-offs
// of received bytes and closes), so a test can wait until the plug-in has read what it sent.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>

#include "platform/WindowThread.h"

namespace e2e {

class HandOffWatch {
public:
    // Sends to ignored (the harness's own invoker window) are not counted.
    explicit HandOffWatch(platform::HWND ignored = 0) : m_ignored(ignored) {
        platform::SetSendQueuedHookForTest([this](platform::HWND window) {
            if (window == m_ignored) return;
            std::lock_guard lock(m_lock);
            ++m_count;
            if (m_onHandOff) m_onHandOff();
            m_changed.notify_all();
        });
    }
    ~HandOffWatch() { platform::SetSendQueuedHookForTest({}); }
    HandOffWatch(const HandOffWatch&) = delete;
    HandOffWatch& operator=(const HandOffWatch&) = delete;

    // Called on the network thread at each counted hand-off, before the window thread handles it; must
    // not call into the window-thread layer.
    void SetOnHandOff(std::function<void()> fn) {
        std::lock_guard lock(m_lock);
        m_onHandOff = std::move(fn);
    }

    std::size_t Count() const {
        std::lock_guard lock(m_lock);
        return m_count;
    }
    // Waits until more than `seen` hand-offs were queued; false when the deadline passed.
    bool WaitForMoreThan(std::size_t seen,
                         std::chrono::milliseconds timeout = std::chrono::seconds(5)) const {
        std::unique_lock lock(m_lock);
        return m_changed.wait_for(lock, timeout, [&] { return m_count > seen; });
    }

private:
    const platform::HWND m_ignored;
    mutable std::mutex m_lock;
    mutable std::condition_variable m_changed;
    std::size_t m_count = 0;
    std::function<void()> m_onHandOff;
};

}  // namespace e2e
