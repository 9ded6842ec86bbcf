/*
 * Supplies time, pauses and random numbers from state a test controls, so a run with long delays
 * needs no real waiting. The tick counter, Unix time and random counter are atomics, while the
 * local time and the recorded pauses share one mutex, so a test can change or read them while
 * another thread uses the clock. Moving the ticks never moves the local time.
 */
#pragma once
// A clock the test moves by hand: ticks and wall time advance with Advance() and with every pause, which
// returns at once and is recorded. The local time is fixed until the test sets another.
#include <atomic>
#include <ctime>
#include <mutex>
#include <vector>

#include "tarvik/core/HistDispatchClock.h"
#include "tarvik/core/ManualResetEvent.h"

class FakeDispatchClock : public IHistDispatchClock {
public:
    FakeDispatchClock() {
        m_local.wYear = 2026;
        m_local.wMonth = 12;
        m_local.wDay = 15;
        m_local.wHour = 12;
    }

    uint32_t GetTickCount() override { return m_tick.load(); }
    int64_t GetUnixTime() override { return m_unix.load(); }
    platform::LocalTime GetLocalTime() override {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_local;
    }
    void SeedRandom(uint32_t seed) override { m_random.store(seed); }
    // Steps by 7 from the seed: seed 995 gives 995, then 1002 % 1000 = 2.
    int Random() override { return static_cast<int>(m_random.fetch_add(7) % 1000); }
    bool Sleep(uint32_t ms, const CManualResetEvent& exitEvent) override {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_sleeps.push_back(ms);
        }
        Advance(ms);
        // False tells the caller that the exit is already signalled.
        return !exitEvent.IsSet();
    }

    void Advance(uint32_t ms) {
        m_tick.fetch_add(ms);
        // Only whole seconds count: Advance(30001) adds 30 s, and Advance(999) adds none.
        m_unix.fetch_add(ms / 1000);
    }
    void AdvanceWallClock(int64_t seconds) { m_unix.fetch_add(seconds); }
    void SetLocalClock(int hour, int minute) {
        std::lock_guard<std::mutex> guard(m_lock);
        m_local.wHour = static_cast<uint16_t>(hour);
        m_local.wMinute = static_cast<uint16_t>(minute);
    }
    std::vector<uint32_t> Sleeps() {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_sleeps;
    }

private:
    std::atomic<uint32_t> m_tick{100000};
    std::atomic<int64_t> m_unix{static_cast<int64_t>(std::time(nullptr))};
    std::atomic<uint32_t> m_random{0};
    std::mutex m_lock;
    platform::LocalTime m_local;
    std::vector<uint32_t> m_sleeps;
};
