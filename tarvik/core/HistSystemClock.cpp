/*
 * Backs the dispatcher's clock interface with the platform's tick count and local time and the C
 * library's time and rand, with one shared instance for the whole process.
 */
#include "tarvik/core/HistSystemClock.h"

#include <cstdlib>
#include <ctime>

#include "platform/TickCount.h"
#include "tarvik/core/ManualResetEvent.h"

uint32_t CHistSystemClock::GetTickCount() {
    return platform::GetTickCount();
}

int64_t CHistSystemClock::GetUnixTime() {
    return static_cast<int64_t>(std::time(nullptr));
}

platform::LocalTime CHistSystemClock::GetLocalTime() {
    return platform::GetLocalTime();
}

void CHistSystemClock::SeedRandom(uint32_t seed) {
    std::srand(seed);
}

int CHistSystemClock::Random() {
    return std::rand();
}

// Wait gives true when the event is set, so the result is inverted: true means the full time
// passed, false means exit was asked for. Keep ms within int range, since a negative time-out
// waits without limit.
bool CHistSystemClock::Sleep(uint32_t ms, const CManualResetEvent& exitEvent) {
    return !exitEvent.Wait(static_cast<int>(ms));
}

IHistDispatchClock& GetSystemDispatchClock() {
    static CHistSystemClock clock;
    return clock;
}
