#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "NetworkSink.h"
#include "platform_window/LoopThread.h"
#include "selvane/frame/PluginNetwork.h"
#include "support/TcpClient.h"

namespace {

constexpr int kMiB = 1024 * 1024;

// A TCP server started on a window thread with the test sink, and one client connected to it whose handle
// is known.
class ServerWithClient : public testing::Test {
protected:
    void SetUp() override {
        m_loop.Invoke([this] {
            m_sink = std::make_unique<NetworkSink>(m_network);
            m_network.Start(m_sink.get());
        });
        ASSERT_NE(m_network.GetListenPort(), 0);
        m_client = std::make_unique<testsupport::TcpClient>(m_network.GetListenPort());
        ASSERT_TRUE(m_client->Connected());
        ASSERT_TRUE(m_client->Send("hello\n"));
        m_socket = m_sink->WaitForConnectionEndingWith("hello\n", std::chrono::seconds(5));
        ASSERT_NE(m_socket, INVALID_SOCKET);
    }
    void TearDown() override {
        m_loop.Invoke([this] {
            m_network.Stop();
            m_sink.reset();
        });
    }
    // Every piece queued on the window thread in one go, as the replies to one received block are: the
    // send thread is woken once all are queued.
    void QueueOnWindowThread(const std::vector<std::string>& pieces) {
        m_loop.Invoke([&] {
            m_network.HoldSendWake();
            for (const std::string& piece : pieces)
                m_network.SendData(m_socket, piece.data(), static_cast<int>(piece.size()));
            m_network.ReleaseSendWake();
        });
    }

    LoopThread m_loop;
    CPluginNetwork m_network;
    std::unique_ptr<NetworkSink> m_sink;
    std::unique_ptr<testsupport::TcpClient> m_client;
    SOCKET m_socket = INVALID_SOCKET;
};

// Bytes that never contain the reply terminator; the last piece of a run ends with it.
std::string Piece(int index, int size) {
    if (size <= 0) return {};
    std::string piece(static_cast<std::size_t>(size), static_cast<char>('a' + index % 26));
    piece.front() = static_cast<char>('A' + index % 26);
    return piece;
}

class WholeReply : public ServerWithClient, public testing::WithParamInterface<int> {};

TEST_P(WholeReply, ArrivesWhole) {
    std::string reply;
    reply.reserve(static_cast<std::size_t>(GetParam()));
    for (int i = 0; reply.size() + 1000 <= static_cast<std::size_t>(GetParam() - 4); ++i)
        reply += Piece(i, 1000);
    reply += Piece(0, GetParam() - 4 - static_cast<int>(reply.size())) + "\r\n\r\n";
    ASSERT_EQ(reply.size(), static_cast<std::size_t>(GetParam()));
    QueueOnWindowThread({reply});
    const auto received = m_client->ReadMessage(std::chrono::seconds(20));
    ASSERT_TRUE(received.has_value()) << m_client->Buffered().size() << " bytes arrived";
    EXPECT_EQ(received->size(), reply.size());
    EXPECT_TRUE(*received == reply);
}

// 2 MiB gets a block of its own; 12 MiB is more than the kernel takes in one send, so it leaves in parts.
INSTANTIATE_TEST_SUITE_P(Sizes, WholeReply, testing::Values(2 * kMiB, 12 * kMiB),
                         [](const auto& info) { return std::to_string(info.param / kMiB) + "MiB"; });

struct QueueCase {
    const char* name;
    std::vector<int> sizes;
};
void PrintTo(const QueueCase& c, std::ostream* out) {
    *out << c.name;
}

class QueuedReplies : public ServerWithClient, public testing::WithParamInterface<QueueCase> {};

TEST_P(QueuedReplies, LeaveInTheOrderQueued) {
    std::vector<std::string> pieces;
    std::string expected;
    for (std::size_t i = 0; i < GetParam().sizes.size(); ++i) {
        pieces.push_back(Piece(static_cast<int>(i), GetParam().sizes[i]));
        if (i + 1 == GetParam().sizes.size()) pieces.back() += "\r\n\r\n";
        expected += pieces.back();
    }
    QueueOnWindowThread(pieces);
    const auto received = m_client->ReadMessage(std::chrono::seconds(20));
    ASSERT_TRUE(received.has_value());
    ASSERT_EQ(received->size(), expected.size());
    EXPECT_TRUE(*received == expected);
}

INSTANTIATE_TEST_SUITE_P(Sizes, QueuedReplies,
                         testing::Values(QueueCase{"TwoSmall", {100, 200}},
                                         // The middle one opens a block of its own; the last must not go into
                                         // the first block's room.
                                         QueueCase{"SmallThenFullBlockThenSmall", {100, kMiB, 100}},
                                         QueueCase{"LargeThenSmall", {3 * kMiB / 2, 100}},
                                         QueueCase{"Mixed", {100, 2 * kMiB, 300, kMiB - 50, 10, 5000}}),
                         [](const auto& info) { return info.param.name; });

TEST_F(ServerWithClient, DataForAClosedConnectionIsDroppedAndHandlesAreNotReused) {
    m_client->Close();
    ASSERT_TRUE(m_sink->WaitForClosed(m_socket, std::chrono::seconds(5)));
    testsupport::TcpClient second(m_network.GetListenPort());
    ASSERT_TRUE(second.Send("second\n"));
    const SOCKET other = m_sink->WaitForConnectionEndingWith("second\n", std::chrono::seconds(5));
    ASSERT_NE(other, INVALID_SOCKET);
    EXPECT_NE(other, m_socket);
    m_loop.Invoke([&] {
        m_network.SendData(m_socket, "stale\r\n\r\n", 9);
        m_network.SendData(other, "fresh\r\n\r\n", 9);
    });
    EXPECT_EQ(second.ReadMessage(), "fresh\r\n\r\n");
}

}  // namespace
