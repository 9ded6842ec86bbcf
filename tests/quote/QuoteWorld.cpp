/*
 * Runs the plugin module against a fake host on a window thread and gives tests a way to reach
 * both. The constructor puts in a test clock and a timer hook, then starts the module and fetches
 * its callbacks on that thread; the destructor takes them down again. Tests wait in two ways:
 * WaitUntil wakes on the host's requests, WaitForTimerTick on the timer hook, which counts ticks
 * under m_tickLock.
 */
#include "QuoteWorld.h"

#include <gtest/gtest.h>

#include "platform/TickCount.h"
#include "platform/WindowThread.h"
#include "selvane/frame/TimerMsgWndEx.h"
#include "support/ConfigIniLease.h"
#include "support/Marker.h"

namespace quotetest {

namespace {

// The event of a handler's timer (window thread): the timer windows number their timers themselves.
int EventOfTimer(platform::HWND window, std::uint64_t timerId) {
    const auto found = g_mapTimerWnd.find(window);
    if (found == g_mapTimerWnd.end()) return 0;
    for (const int event : {kSweepTimer, kExpiryTimer}) {
        const TimerWndEntry* entry = found->second->FindTimerByEvent(event);
        if (entry != nullptr && static_cast<std::uint64_t>(entry->nTimerID) == timerId) return event;
    }
    return 0;
}

std::uint32_t RealTick() {
    // Cut to 32 bits, the count wraps to 0 after 4294967296 ms, about 49.7 days; unsigned
    // differences stay right across the wrap.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    return static_cast<std::uint32_t>(ms.count());
}

}  // namespace

QuoteWorld::QuoteWorld(const std::function<void(FakeQuoteHost&)>& prepare) {
    // The offset is added whether the clock is frozen or not: frozen at 5000 with an offset of
    // 300, the plugin reads 5300.
    platform::SetTickSourceForTest(
        [this] { return (m_frozen.load() ? m_frozenAt.load() : RealTick()) + m_offset.load(); });
    platform::SetTimerTickHookForTest([this](platform::HWND window, std::uint64_t timerId) {
        const int event = EventOfTimer(window, timerId);
        const std::lock_guard guard(m_tickLock);
        if (const auto watched = m_eventTicks.find(event); watched != m_eventTicks.end()) {
            ++watched->second;
            m_ticked.notify_all();
        }
    });
    const testsupport::ConfigIniLease
        config;  // a free port of this process's own until the listener is set up
    m_loop.Invoke([&] {
        // Runs before Init, so services refused here are already refused when the module starts.
        if (prepare) prepare(host);
        m_module = std::make_unique<CPluginModule>();
        m_module->Init(&host);
        void* out = nullptr;
        m_module->GetQuoteInfoCallback(&out);
        m_info = static_cast<IQuoteInfoCallback*>(out);
        m_module->GetQuoteKLCallback(&out);
        m_kl = static_cast<IQuoteKLCallback*>(out);
        m_port = m_module->GetListenPort();
    });
}

QuoteWorld::~QuoteWorld() {
    // A tick already in the hook ends before the window thread runs what is invoked next.
    platform::SetTimerTickHookForTest({});
    // The module goes down on the thread it was started on, while loop and clock still work. The
    // tick source is reset last, but must be reset, since it captures this world.
    m_loop.Invoke([&] {
        m_module->UnInit();
        m_module.reset();
    });
    m_loop.Stop(0);
    platform::ResetTickSourceForTest();
}

void QuoteWorld::OnWindowThread(const std::function<void()>& fn) {
    m_loop.Invoke(fn);
}

bool QuoteWorld::WaitUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        // Read before the predicate runs: if the serial is 4 and a request makes it 5 meanwhile,
        // the wait below returns at once and the predicate is tried again. A change that comes
        // without a host request wakes nobody.
        const std::uint64_t seen = host.RequestSerial();
        bool holds = false;
        OnWindowThread([&] { holds = pred(); });
        if (holds) return true;
        if (host.WaitForRequestAfter(seen, deadline) == seen) return false;
    }
}

void QuoteWorld::FreezeClock() {
    // Stored before the flag, so a reader that sees the clock frozen also finds the time it stands
    // at.
    m_frozenAt = RealTick();
    m_frozen = true;
}

bool QuoteWorld::WaitForTimerTick(int event, std::chrono::milliseconds timeout) {
    std::unique_lock guard(m_tickLock);
    // The index creates the counter at 0 on first use, and the hook counts only events that have
    // one. Earlier ticks do not satisfy the wait: with 3 counted, it waits for the 4th.
    const std::uint64_t wanted = m_eventTicks[event] + 1;
    return m_ticked.wait_for(guard, timeout, [&] { return m_eventTicks[event] >= wanted; });
}

std::vector<PullCall> QuoteWorld::Pulls() {
    std::vector<PullCall> pulls;
    OnWindowThread([&] { pulls = host.pulls; });
    return pulls;
}

int QuoteWorld::HostCalls(const std::string& name) {
    int count = 0;
    OnHost([&](FakeQuoteHost& fake) { count = fake.Calls(name); });
    return count;
}

void ExpectAnswer(testsupport::TcpClient& client, const std::string& line, const std::string& reply) {
    // An empty reply means that the line must be met with silence.
    if (reply.empty()) {
        ASSERT_TRUE(client.Send(line + "\r\n"));
        EXPECT_TRUE(testsupport::NothingBeforeMarkers(client)) << line;
    } else {
        EXPECT_EQ(Ask(client, line), reply);
    }
}

std::optional<std::string> Ask(testsupport::TcpClient& client, std::string_view line,
                               std::chrono::milliseconds timeout) {
    // Takes the next message as the answer, so anything pushed earlier and still unread would be
    // returned instead.
    if (!client.Send(std::string(line) + "\r\n")) return std::nullopt;
    return client.ReadMessage(timeout);
}

}  // namespace quotetest
