#pragma once
// The dispatcher's clock on the system's tick count, wall clock, local time and rand().
#include "tarvik/core/HistDispatchClock.h"

class CHistSystemClock : public IHistDispatchClock {
public:
    uint32_t GetTickCount() override;
    int64_t GetUnixTime() override;
    platform::LocalTime GetLocalTime() override;
    void SeedRandom(uint32_t seed) override;
    int Random() override;
    bool Sleep(uint32_t ms, const CManualResetEvent& exitEvent) override;
};
