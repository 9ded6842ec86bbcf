#pragma once
// The fixture of the TCP server's tests: a server started on a window thread with the test sink, and one
// client connected to it whose handle is known.
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "NetworkSink.h"
#include "selvane/frame/PluginNetwork.h"
#include "selvane/frame/SendBatch.h"
#include "support/ConfigIniLease.h"
#include "support/LoopThread.h"
#include "support/TcpClient.h"

constexpr int kMiB = 1024 * 1024;

class ServerWithClient : public testing::Test {
protected:
    void SetUp() override {
        {
            testsupport::ConfigIniLease config;
            m_loop.Invoke([this] {
                m_sink = std::make_unique<NetworkSink>(m_network);
                m_network.Start(m_sink.get());
            });
            ASSERT_EQ(m_network.GetListenPort(), config.Port());
        }
        m_client = std::make_unique<testsupport::TcpClient>(m_network.GetListenPort());
        ASSERT_TRUE(m_client->Connected());
        m_socket = HandleOf(*m_client, "hello\n");
        ASSERT_NE(m_socket, INVALID_SOCKET);
    }
    void TearDown() override {
        m_loop.Invoke([this] {
            m_network.Stop();
            m_sink.reset();
        });
    }
    // Sends greeting (unique among the connections) and returns the handle the server gave the client.
    SOCKET HandleOf(testsupport::TcpClient& client, const std::string& greeting) {
        if (!client.Send(greeting)) return INVALID_SOCKET;
        return m_sink->WaitForConnectionEndingWith(greeting, std::chrono::seconds(5));
    }
    // Every piece queued on the window thread in one go, as the replies to one received block are: the
    // send thread is woken once all are queued.
    void QueueOnWindowThread(const std::vector<std::string>& pieces) {
        QueueOnWindowThread(m_socket, pieces);
    }
    void QueueOnWindowThread(SOCKET s, const std::vector<std::string>& pieces) {
        m_loop.Invoke([&] {
            const CSendBatch batch(&m_network);
            for (const std::string& piece : pieces)
                m_network.SendData(s, piece.data(), static_cast<int>(piece.size()));
        });
    }

    LoopThread m_loop;
    CPluginNetwork m_network;
    std::unique_ptr<NetworkSink> m_sink;
    std::unique_ptr<testsupport::TcpClient> m_client;
    SOCKET m_socket = INVALID_SOCKET;
};

inline std::size_t CountOf(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}
