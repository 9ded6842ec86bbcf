/*
 * Keeps the connections whose unlock is pending, by host cookie, and those already unlocked.
 * AddUnlockedSocket takes the connection from the pending entry, so AddUnlockCookie must come
 * before it and DelUnlockCookie after it.
 */
#include "selvane/trade/Manage_SecurityNum.h"

#include <algorithm>

Manage_SecurityNum* Manage_SecurityNum::GetInstance() {
    static Manage_SecurityNum instance;  // destroyed when the library is unloaded
    return &instance;
}

bool Manage_SecurityNum::IsSocketUnlocked(SOCKET socket) const {
    return std::find(m_unlockedSockets.begin(), m_unlockedSockets.end(), socket) != m_unlockedSockets.end();
}

void Manage_SecurityNum::AddUnlockCookie(int hostCookie, SOCKET socket) {
    m_pendingUnlocks.emplace(hostCookie, socket);
}

void Manage_SecurityNum::DelUnlockCookie(int hostCookie) {
    m_pendingUnlocks.erase(hostCookie);
}

void Manage_SecurityNum::AddUnlockedSocket(int hostCookie) {
    const auto pending = m_pendingUnlocks.find(hostCookie);
    // An unknown cookie changes nothing, and a second answer for the same cookie adds no
    // duplicate.
    if (pending == m_pendingUnlocks.end() || IsSocketUnlocked(pending->second)) return;
    m_unlockedSockets.push_back(pending->second);
}

SOCKET Manage_SecurityNum::GetUnlockSocket(int hostCookie) const {
    const auto pending = m_pendingUnlocks.find(hostCookie);
    return pending == m_pendingUnlocks.end() ? INVALID_SOCKET : pending->second;
}

void Manage_SecurityNum::RemoveSocket(SOCKET socket) {
    // Both containers must drop the handle: Windows may give the same value to a later connection,
    // and a late answer for this one must find no pending entry to unlock.
    std::erase(m_unlockedSockets, socket);
    std::erase_if(m_pendingUnlocks, [socket](const auto& entry) { return entry.second == socket; });
}
