#pragma once
// The TCP server's sink for tests: like the plug-in module it brings every receive and close onto a
// window thread with a synchronous send, takes the bytes there, and lets tests wait for them.
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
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
    void OnSend(SOCKET) override {}
    void OnClose(SOCKET s) override;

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
    std::set<SOCKET> m_closed;
};
