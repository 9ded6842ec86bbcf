/*
 * Passes each receive and close through SendMessage to Handle, which drains the bytes or records
 * the close under m_lock and wakes the waiters. The Wait methods test that shared state under the
 * same lock. Waiting for bytes or a close on the window thread would keep Handle from running,
 * whereas hand-offs are counted before the send and can be awaited there. OnSend bypasses the
 * window.
 */
#include "NetworkSink.h"

NetworkSink::NetworkSink(CPluginNetwork& network) : m_network(network) {
    m_window =
        platform::CreateHiddenWindow([this](platform::HWND, UINT, platform::WPARAM w, platform::LPARAM l) {
            return Handle(w, static_cast<SOCKET>(l));
        });
}

NetworkSink::~NetworkSink() {
    platform::DestroyWindow(m_window);
}

void NetworkSink::OnRecv(SOCKET s) {
    {
        // The lock must be released before SendMessage: Handle takes the same mutex while this
        // thread waits for it, so holding it would deadlock.
        std::lock_guard lock(m_lock);
        ++m_recvHandOffs;
        m_changed.notify_all();
    }
    platform::SendMessage(m_window, platform::WM_USER, kReceived, s);
}
void NetworkSink::OnSend(SOCKET s) {
    if (m_onSend) m_onSend(s);
}
void NetworkSink::OnClose(SOCKET s) {
    platform::SendMessage(m_window, platform::WM_USER, kClosed, s);
}

platform::LRESULT NetworkSink::Handle(platform::WPARAM what, SOCKET s) {
    std::lock_guard lock(m_lock);
    if (what == kReceived) {
        while (m_network.GetRecvData(s, m_scratch)) m_received[s] += m_scratch;
    } else {
        // Forgets the bytes, so a later search by text cannot return a closed connection.
        m_received.erase(s);
        ++m_closed[s];
    }
    m_changed.notify_all();
    return 0;
}

SOCKET NetworkSink::WaitForConnectionEndingWith(const std::string& text, std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_lock);
    SOCKET found = INVALID_SOCKET;
    m_changed.wait_for(lock, timeout, [&] {
        for (const auto& [s, bytes] : m_received) {
            if (bytes.size() >= text.size() &&
                bytes.compare(bytes.size() - text.size(), text.size(), text) == 0) {
                found = s;
                return true;
            }
        }
        return false;
    });
    return found;
}

bool NetworkSink::WaitForClosed(SOCKET s, std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_lock);
    return m_changed.wait_for(lock, timeout, [&] { return m_closed.count(s) != 0; });
}

std::size_t NetworkSink::RecvHandOffs() {
    std::lock_guard lock(m_lock);
    return m_recvHandOffs;
}

bool NetworkSink::WaitForRecvHandOffs(std::size_t count, std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_lock);
    return m_changed.wait_for(lock, timeout, [&] { return m_recvHandOffs >= count; });
}

int NetworkSink::CloseCount(SOCKET s) {
    std::lock_guard lock(m_lock);
    auto found = m_closed.find(s);
    return found == m_closed.end() ? 0 : found->second;
}
