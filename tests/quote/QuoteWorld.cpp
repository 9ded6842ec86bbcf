#include "QuoteWorld.h"

#include <gtest/gtest.h>

#include "platform/TickCount.h"
#include "support/ConfigIniLease.h"

namespace quotetest {

namespace {

std::uint32_t RealTick() {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    return static_cast<std::uint32_t>(ms.count());
}

}  // namespace

QuoteWorld::QuoteWorld(const std::function<void(FakeQuoteHost&)>& prepare) {
    platform::SetTickSourceForTest([this] { return RealTick() + m_offset.load(); });
    const testsupport::ConfigIniLease
        config;  // a free port of this process's own until the listener is set up
    m_loop.Invoke([&] {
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
        const std::uint64_t seen = host.RequestSerial();
        bool holds = false;
        OnWindowThread([&] { holds = pred(); });
        if (holds) return true;
        if (host.WaitForRequestAfter(seen, deadline) == seen) return false;
    }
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
    constexpr auto kQuietSpell = std::chrono::milliseconds(300);
    if (reply.empty()) {
        ASSERT_TRUE(client.Send(line + "\r\n"));
        EXPECT_TRUE(client.NothingArrivesWithin(kQuietSpell)) << line;
    } else {
        EXPECT_EQ(Ask(client, line), reply);
    }
}

std::optional<std::string> Ask(testsupport::TcpClient& client, std::string_view line,
                               std::chrono::milliseconds timeout) {
    if (!client.Send(std::string(line) + "\r\n")) return std::nullopt;
    return client.ReadMessage(timeout);
}

}  // namespace quotetest
