#pragma once
// The platform's tick count replaced, while the object lives, by one the test sets and moves on; for code
// linked into the test program (a loaded plug-in keeps a clock of its own). The clock is read from any
// thread.
#include <atomic>
#include <cstdint>

#include "platform/TickCount.h"

namespace testsupport {

class FakeTickCount {
public:
    explicit FakeTickCount(std::uint32_t start = 5000) : m_now(start) {
        platform::SetTickSourceForTest([this] { return m_now.load(); });
    }
    ~FakeTickCount() { platform::ResetTickSourceForTest(); }
    FakeTickCount(const FakeTickCount&) = delete;
    FakeTickCount& operator=(const FakeTickCount&) = delete;

    void Set(std::uint32_t now) { m_now = now; }
    void Advance(std::uint32_t ms) { m_now += ms; }

private:
    std::atomic<std::uint32_t> m_now;
};

}  // namespace testsupport
