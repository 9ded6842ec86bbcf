// Clients that do not read what the server queues for them: their requests wait while their queue is long,
// and a queue that grows past the hard limit, or stays long for too long, closes the connection.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "ServerWithClient.h"
#include "support/FakeTickCount.h"

namespace {

constexpr const char* kNotReadingLine =
    "CPluginNetwork::SendLoop Error - client not reading, connection closed, socket=";

// One reply of exactly size bytes that ends with the reply terminator.
std::string Reply(std::size_t size) {
    std::string reply(size - 4, 'r');
    return reply + "\r\n\r\n";
}

class SlowClient : public ServerWithClient {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/vorn-network-XXXXXX";
        m_folder = mkdtemp(pattern);
        setenv("XDG_DATA_HOME", m_folder.c_str(), 1);  // the API log goes below it
        ServerWithClient::SetUp();
        if (HasFatalFailure()) return;
        m_other = std::make_unique<testsupport::TcpClient>(m_network.GetListenPort());
        m_otherSocket = HandleOf(*m_other, "other\n");
        ASSERT_NE(m_otherSocket, INVALID_SOCKET);
    }
    void TearDown() override {
        ServerWithClient::TearDown();
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    std::string ReadApiLog() const {
        std::string text;
        std::error_code ec;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_folder, ec)) {
            if (!entry.is_regular_file()) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::stringstream content;
            content << in.rdbuf();
            text += content.str();
        }
        return text;
    }
    // Replies to the other client, each left to the send thread and read: once the third arrives, the send
    // thread has finished a whole pass begun after this call (the first may join a pass under way, the
    // second is sent in a later pass, whose end the third waits for).
    bool SendThreadPassed() {
        for (int i = 0; i < 3; ++i) {
            m_loop.Invoke([&] { m_network.SendData(m_otherSocket, "ping\r\n\r\n", 8); });
            if (m_other->ReadMessage() != "ping\r\n\r\n") return false;
        }
        return true;
    }

    testsupport::FakeTickCount m_clock;  // the server's clock, moved on by the test
    std::string m_folder;
    std::unique_ptr<testsupport::TcpClient> m_other;
    SOCKET m_otherSocket = INVALID_SOCKET;
};

TEST_F(SlowClient, RequestsWaitWhileMoreThanFourMiBAreQueuedAndFollowOnceTheClientReads) {
    const std::string large = Reply(7 * kMiB);
    QueueOnWindowThread({large});
    ASSERT_TRUE(m_client->Send("after\n"));
    EXPECT_EQ(m_sink->WaitForConnectionEndingWith("after\n", std::chrono::milliseconds(500)), INVALID_SOCKET);
    // Other connections are read meanwhile.
    ASSERT_TRUE(m_other->Send("still read\n"));
    EXPECT_EQ(m_sink->WaitForConnectionEndingWith("still read\n", std::chrono::seconds(5)), m_otherSocket);

    const auto received = m_client->ReadMessage(std::chrono::seconds(20));
    ASSERT_TRUE(received.has_value());
    EXPECT_TRUE(*received == large);
    EXPECT_EQ(m_sink->WaitForConnectionEndingWith("after\n", std::chrono::seconds(5)), m_socket);
    EXPECT_EQ(m_sink->CloseCount(m_socket), 0);
}

TEST_F(SlowClient, QueuePastSixtyFourMiBClosesTheConnectionOnceWithOneLogLine) {
    // Queued in one go, so none of it has left when the limit is passed: the 65th MiB passes it, the rest
    // is not queued any more.
    std::vector<std::string> replies(80, Reply(kMiB));
    QueueOnWindowThread(replies);
    ASSERT_TRUE(m_sink->WaitForClosed(m_socket, std::chrono::seconds(10)));
    EXPECT_TRUE(m_client->WaitForClose(std::chrono::seconds(5)));
    ASSERT_TRUE(SendThreadPassed());
    EXPECT_EQ(m_sink->CloseCount(m_socket), 1);
    const std::string log = ReadApiLog();
    EXPECT_EQ(CountOf(log, "] " + std::string(kNotReadingLine) + std::to_string(m_socket) +
                               " queued=" + std::to_string(65 * kMiB) + "\r\n"),
              1u)
        << log;
    EXPECT_EQ(CountOf(log, "NotifySocketClosed"), 0u) << log;
}

TEST_F(SlowClient, QueueAboveEightMiBForThirtySecondsClosesTheConnection) {
    // More than the kernel's buffers take, so that more than 8 MiB stay queued in the server.
    QueueOnWindowThread({Reply(16 * kMiB)});
    m_clock.Advance(CPluginNetwork::kLongQueueMs - 1);
    ASSERT_TRUE(SendThreadPassed());
    EXPECT_EQ(m_sink->CloseCount(m_socket), 0);

    m_clock.Advance(1);
    ASSERT_TRUE(SendThreadPassed());
    ASSERT_TRUE(m_sink->WaitForClosed(m_socket, std::chrono::seconds(5)));
    // The pass that closed the connection writes its log line after reporting the close (and after sending
    // what the pings above waited for): a pass begun since has written it.
    ASSERT_TRUE(SendThreadPassed());
    EXPECT_EQ(m_sink->CloseCount(m_socket), 1);
    const std::string log = ReadApiLog();
    EXPECT_EQ(CountOf(log, "] " + std::string(kNotReadingLine) + std::to_string(m_socket) + " queued="), 1u)
        << log;
}

TEST_F(SlowClient, LongQueueThatTheClientReadsInTimeKeepsTheConnection) {
    const std::string large = Reply(16 * kMiB);
    QueueOnWindowThread({large});
    m_clock.Advance(CPluginNetwork::kLongQueueMs - 10000);
    const auto received = m_client->ReadMessage(std::chrono::seconds(20));
    ASSERT_TRUE(received.has_value());
    EXPECT_TRUE(*received == large);
    m_clock.Advance(20000);  // 40 s after the queue became long

    QueueOnWindowThread({"tail\r\n\r\n"});
    EXPECT_EQ(m_client->ReadMessage(), "tail\r\n\r\n");
    ASSERT_TRUE(SendThreadPassed());
    EXPECT_EQ(m_sink->CloseCount(m_socket), 0);
    EXPECT_EQ(CountOf(ReadApiLog(), kNotReadingLine), 0u);
}

}  // namespace
