/*
 * Serves a millisecond count from the steady clock, or from a replacement source when one is set.
 * The atomic flag lets normal calls skip the mutex that guards the source.
 */
#include "platform/TickCount.h"

#include <atomic>
#include <chrono>
#include <mutex>

namespace platform {
namespace {

std::atomic<bool> g_sourceReplaced{false};
std::mutex g_sourceMutex;
std::function<std::uint32_t()> g_source;

std::uint32_t MonotonicMilliseconds() {
    auto elapsed = std::chrono::steady_clock::now().time_since_epoch();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(ms));
}

}  // namespace

std::uint32_t GetTickCount() {
    if (!g_sourceReplaced.load(std::memory_order_acquire)) return MonotonicMilliseconds();
    // Copied under the lock but called outside it, so a source may itself replace or reset the
    // source without deadlock.
    std::function<std::uint32_t()> source;
    {
        std::lock_guard<std::mutex> lock(g_sourceMutex);
        source = g_source;
    }
    // A reset can come between the flag check and the copy, leaving it empty.
    return source ? source() : MonotonicMilliseconds();
}

void SetTickSourceForTest(std::function<std::uint32_t()> source) {
    std::lock_guard<std::mutex> lock(g_sourceMutex);
    g_source = std::move(source);
    g_sourceReplaced.store(static_cast<bool>(g_source), std::memory_order_release);
}

void ResetTickSourceForTest() {
    SetTickSourceForTest({});
}

}  // namespace platform
