#pragma once
// Everything of the dispatcher that depends on time: the tick count, the wall clock, the local time of the
// daily window, the random generator of the restart pause and the pause itself. Tests drive a clock of
// their own so the 30 s, 1 h and 1-30 s rules run without waiting for them.
#include <cstdint>

#include "platform/LocalTime.h"

class CManualResetEvent;

class IHistDispatchClock {
public:
    // Milliseconds, 32 bits wrapping; compare by unsigned difference.
    virtual uint32_t GetTickCount() = 0;
    // Seconds since 1970 (UTC), for file ages.
    virtual int64_t GetUnixTime() = 0;
    virtual platform::LocalTime GetLocalTime() = 0;
    virtual void SeedRandom(uint32_t seed) = 0;
    // 0 to RAND_MAX.
    virtual int Random() = 0;
    // Pauses the calling thread; ends early, returning false, once exitEvent is set.
    virtual bool Sleep(uint32_t ms, const CManualResetEvent& exitEvent) = 0;

protected:
    ~IHistDispatchClock() = default;
};

// The real clock of the process.
IHistDispatchClock& GetSystemDispatchClock();
