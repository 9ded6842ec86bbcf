#pragma once
// The trade unlock registry: which connections have unlocked trading and which unlock requests the host
// is still checking. One instance for the process, shared by the HK and US trade servers, created on
// first use and kept until the library is unloaded. It holds connection handles only, never a password.
// Window thread only.
#include <map>
#include <vector>

#include "platform/WinTypes.h"

class Manage_SecurityNum {
public:
    static Manage_SecurityNum* GetInstance();

    bool IsSocketUnlocked(SOCKET socket) const;
    // Keeps an existing entry of that cookie unchanged.
    void AddUnlockCookie(int hostCookie, SOCKET socket);
    void DelUnlockCookie(int hostCookie);
    // The connection of the pending entry joins the unlocked ones; the pending entry stays, so that the
    // other market's answer with the same cookie finds it too.
    void AddUnlockedSocket(int hostCookie);
    // The connection of a pending unlock, INVALID_SOCKET when the registry holds none for the cookie.
    SOCKET GetUnlockSocket(int hostCookie) const;
    // Forgets the connection: its unlock and every pending entry of it.
    void RemoveSocket(SOCKET socket);

    virtual ~Manage_SecurityNum() = default;

private:
    Manage_SecurityNum() = default;

    std::map<int, SOCKET> m_pendingUnlocks;
    std::vector<SOCKET> m_unlockedSockets;
};
