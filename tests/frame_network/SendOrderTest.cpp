#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "ServerWithClient.h"

namespace {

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

TEST_F(ServerWithClient, ReplyQueuedWhileALargeOneIsStillLeavingFollowsIt) {
    std::string large;
    for (int i = 0; large.size() < static_cast<std::size_t>(12 * kMiB); ++i) large += Piece(i, 1000);
    large += "\r\n\r\n";
    // The client reads nothing yet, so the socket takes only part of the large reply and the rest waits.
    QueueOnWindowThread({large});
    QueueOnWindowThread({"tail\r\n\r\n"});
    const auto first = m_client->ReadMessage(std::chrono::seconds(20));
    ASSERT_TRUE(first.has_value());
    EXPECT_TRUE(*first == large);
    EXPECT_EQ(m_client->ReadMessage(), "tail\r\n\r\n");
}

// The window thread queues one reply after another while the send thread is still writing the remainder of
// a large one outside the send lock and the client reads meanwhile: every byte arrives once, in order.
TEST_F(ServerWithClient, RepliesQueuedWhileTheSendThreadWritesArriveOnceInOrder) {
    std::string large;
    for (int i = 0; large.size() < static_cast<std::size_t>(12 * kMiB); ++i) large += Piece(i, 1000);
    std::string expected = large;
    QueueOnWindowThread({large});
    std::vector<std::string> small;
    for (int i = 0; i < 300; ++i) {
        std::string part = "#";
        part += std::to_string(i);
        part += Piece(i, 1 + (i * 37) % 3000);
        small.push_back(std::move(part));
        expected += small.back();
    }
    expected += "\r\n\r\n";
    m_loop.Invoke([&] {
        for (const std::string& piece : small) {
            const CSendBatch batch(&m_network);
            m_network.SendData(m_socket, piece.data(), static_cast<int>(piece.size()));
        }
        m_network.SendData(m_socket, "\r\n\r\n", 4);
    });
    const auto received = m_client->ReadMessage(std::chrono::seconds(20));
    ASSERT_TRUE(received.has_value()) << m_client->Buffered().size() << " bytes arrived";
    ASSERT_EQ(received->size(), expected.size());
    EXPECT_TRUE(*received == expected);
}

// Replies held at a stop are dropped with the connections; after a new start, held replies leave again.
TEST_F(ServerWithClient, HeldRepliesLeaveAfterAStopAndANewStart) {
    int port = 0;
    SOCKET next = INVALID_SOCKET;
    std::unique_ptr<testsupport::TcpClient> client;
    {
        testsupport::ConfigIniLease config;
        port = config.Port();
        m_loop.Invoke([&] {
            {
                const CSendBatch batch(&m_network);
                const std::string held = "held\r\n\r\n";
                m_network.SendData(m_socket, held.data(), static_cast<int>(held.size()));
            }
            m_network.Stop();
            m_network.Start(m_sink.get());
        });
    }
    ASSERT_EQ(m_network.GetListenPort(), port);
    client = std::make_unique<testsupport::TcpClient>(port);
    next = HandleOf(*client, "again\n");
    ASSERT_NE(next, INVALID_SOCKET);
    QueueOnWindowThread(next, {"after\r\n\r\n"});
    EXPECT_EQ(client->ReadMessage(), "after\r\n\r\n");
}

// Replies held while a long queue of posted work waits on the window thread leave at once, not after it:
// here the posted work waits until the client has the reply.
TEST_F(ServerWithClient, HeldRepliesLeaveAtOnceBehindALongQueueOfPostedWork) {
    constexpr int kPosted = static_cast<int>(CPluginNetwork::kMaxMessagesBeforeFlush) + 1;
    constexpr int kGateMs = 20000;
    platform::Event replyArrived;
    std::atomic<int> handled{0};
    platform::HWND work = 0;
    m_loop.Invoke([&] {
        work = platform::CreateHiddenWindow([&](platform::HWND, UINT, platform::WPARAM, platform::LPARAM) {
            replyArrived.Wait(kGateMs);
            ++handled;
            return platform::LRESULT{0};
        });
        for (int i = 0; i < kPosted; ++i) platform::PostMessage(work, platform::WM_USER, 0, 0);
        const CSendBatch batch(&m_network);
        m_network.SendData(m_socket, "first\r\n\r\n", 9);
    });
    const auto received = m_client->ReadMessage(std::chrono::seconds(10));
    const int handledFirst = handled.load();
    replyArrived.Set();
    m_loop.Invoke([&] { platform::DestroyWindow(work); });
    EXPECT_EQ(received, "first\r\n\r\n");
    EXPECT_EQ(handledFirst, 0) << "the reply waited for posted work";
}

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

// The send thread finds a connection dead while the receive thread reports it and the accept thread closes
// it: the send thread's late report must not reach the sink a second time.
TEST_F(ServerWithClient, CloseSeenLateByTheSendThreadAfterTheSocketWasClosedIsNotReportedAgain) {
    testsupport::TcpClient doomed(m_network.GetListenPort());
    ASSERT_TRUE(doomed.Send("doomed\n"));
    const SOCKET doomedSocket = m_sink->WaitForConnectionEndingWith("doomed\n", std::chrono::seconds(5));
    ASSERT_NE(doomedSocket, INVALID_SOCKET);

    // The send thread stops in its first two OnSend calls until the test lets it go on. The state lives as
    // long as the hook, which the send thread may still call after the test body has ended.
    struct Gates {
        platform::Event inFirstSend, firstSendGo, inSecondSend, secondSendGo;
        std::atomic<int> sends{0};
    };
    const auto gates = std::make_shared<Gates>();
    m_sink->SetOnSend([gates](SOCKET) {
        const int call = ++gates->sends;
        if (call == 1) {
            gates->inFirstSend.Set();
            gates->firstSendGo.Wait(10000);
        } else if (call == 2) {
            gates->inSecondSend.Set();
            gates->secondSendGo.Wait(10000);
        }
    });
    platform::Event& inFirstSend = gates->inFirstSend;
    platform::Event& firstSendGo = gates->firstSendGo;
    platform::Event& inSecondSend = gates->inSecondSend;
    platform::Event& secondSendGo = gates->secondSendGo;
    const std::size_t handOffs = m_sink->RecvHandOffs();
    bool sendThreadStopped = false;
    testing::internal::CaptureStderr();
    m_loop.Invoke([&] {
        // The window thread is busy, so the receive thread waits in the hand-off of these bytes and cannot
        // see the reset below until the test lets the window thread go.
        if (!m_client->Send("busy\n") || !m_sink->WaitForRecvHandOffs(handOffs + 1, std::chrono::seconds(5)))
            return;
        doomed.Reset();
        m_network.SendData(m_socket, "one ", 4);
        if (!inFirstSend.Wait(5000)) return;
        // Both queued while the send thread is held, so its next pass tries both: one sent, one failed.
        m_network.SendData(m_socket, "two ", 4);
        m_network.SendData(doomedSocket, "lost\r\n\r\n", 8);
        firstSendGo.Set();
        sendThreadStopped = inSecondSend.Wait(5000);
    });
    ASSERT_TRUE(sendThreadStopped);
    // Now the receive thread reports the reset, and a newcomer's accept closes the reported socket.
    ASSERT_TRUE(m_sink->WaitForClosed(doomedSocket, std::chrono::seconds(5)));
    testsupport::TcpClient newcomer(m_network.GetListenPort());
    ASSERT_TRUE(newcomer.Send("newcomer\n"));
    ASSERT_NE(m_sink->WaitForConnectionEndingWith("newcomer\n", std::chrono::seconds(5)), INVALID_SOCKET);
    secondSendGo.Set();
    // This reply leaves after the send thread has finished the pass with the failed connection.
    m_loop.Invoke([&] { m_network.SendData(m_socket, "three\r\n\r\n", 9); });
    EXPECT_EQ(m_client->ReadMessage(), "one two three\r\n\r\n");
    EXPECT_EQ(m_sink->CloseCount(doomedSocket), 1);
    const std::string debugLines = testing::internal::GetCapturedStderr();
    EXPECT_EQ(CountOf(debugLines, "CPluginNetwork::SendLoop - nErr != WSA_IO_PENDING !\n"), 1u) << debugLines;
}

TEST_F(ServerWithClient, ResetConnectionLeavesTheReceiveFailureDebuggerLine) {
    testing::internal::CaptureStderr();
    m_client->Reset();
    ASSERT_TRUE(m_sink->WaitForClosed(m_socket, std::chrono::seconds(5)));  // the line is written before
    const std::string debugLines = testing::internal::GetCapturedStderr();
    EXPECT_EQ(CountOf(debugLines, "CPluginNetwork::RecvLoop -  nErr != WSA_IO_PENDING! \n"), 1u)
        << debugLines;
}

// Leaves the process exactly one free descriptor until destroyed.
class DescriptorsExhausted {
public:
    DescriptorsExhausted() {
        getrlimit(RLIMIT_NOFILE, &m_saved);
        int highest = 0;
        for (int fd = 0; fd < 65536; ++fd)
            if (fcntl(fd, F_GETFD) >= 0) highest = fd;
        rlimit tight = m_saved;
        tight.rlim_cur = static_cast<rlim_t>(highest) + 2;
        setrlimit(RLIMIT_NOFILE, &tight);
        for (int fd; (fd = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) m_fillers.push_back(fd);
        close(m_fillers.back());
        m_fillers.pop_back();
    }
    ~DescriptorsExhausted() {
        for (int fd : m_fillers) close(fd);
        setrlimit(RLIMIT_NOFILE, &m_saved);
    }

private:
    rlimit m_saved{};
    std::vector<int> m_fillers;
};

TEST_F(ServerWithClient, ConnectionArrivingWithNoDescriptorLeftIsClosedAtOnce) {
    {
        DescriptorsExhausted exhausted;
        testsupport::TcpClient unlucky(m_network.GetListenPort());  // takes the last descriptor
        ASSERT_TRUE(unlucky.Connected());
        EXPECT_TRUE(unlucky.WaitForClose(std::chrono::seconds(5)));
    }
    testsupport::TcpClient next(m_network.GetListenPort());
    ASSERT_TRUE(next.Send("next\n"));
    EXPECT_NE(m_sink->WaitForConnectionEndingWith("next\n", std::chrono::seconds(5)), INVALID_SOCKET);
}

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
