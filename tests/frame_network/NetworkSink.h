#pragma once
// The TCP server's sink for tests: like the plug-in module it brings every receive and close onto a
// window thread with a synchronous send, takes the bytes there, and lets tests wait for them.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "platform/WindowThread.h"
#include "selvane/frame/PluginNetwork.h"
#include "selvane/hostapi/IPluginNetEvent.h"

class NetworkSink : public IPluginNetEvent {
public:
    // Window thread: creates the sink's window on it.
    explicit NetworkSink(CPluginNetwork& network);
    ~NetworkSink();
    NetworkSink(const NetworkSink&) = delete;
    NetworkSink& operator=(const NetworkSink&) = delete;

    void OnRecv(SOCKET s) override;
    void OnSend(SOCKET s) override;
    void OnClose(SOCKET s) override;

    // Called on the send thread at each OnSend; it may block there. Set before anything is sent.
    void SetOnSend(std::function<void(SOCKET)> fn) { m_onSend = std::move(fn); }
    // Receive hand-offs begun so far (counted on the receive thread before it waits for the window thread).
    std::size_t RecvHandOffs();
    bool WaitForRecvHandOffs(std::size_t count, std::chrono::milliseconds timeout);
    // How often the close of s reached the window thread.
    int CloseCount(SOCKET s);

    // The handle of the connection whose received bytes end with text; INVALID_SOCKET when none did in time.
    SOCKET WaitForConnectionEndingWith(const std::string& text, std::chrono::milliseconds timeout);
    // Whether the close of s reached the window thread in time.
    bool WaitForClosed(SOCKET s, std::chrono::milliseconds timeout);

private:
    enum : platform::WPARAM { kReceived = 1, kClosed = 2 };
    platform::LRESULT Handle(platform::WPARAM what, SOCKET s);

    CPluginNetwork& m_network;
    platform::HWND m_window = 0;
    std::string m_scratch;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::map<SOCKET, std::string> m_received;
    std::map<SOCKET, int> m_closed;
    std::size_t m_recvHandOffs = 0;
    std::function<void(SOCKET)> m_onSend;
};
