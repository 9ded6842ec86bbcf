#pragma once
#include "platform/WinTypes.h"

// Sink of the TCP server: called on the server's own threads.
class IPluginNetEvent {
public:
    virtual void OnRecv(SOCKET s) = 0;
    virtual void OnSend(SOCKET s) = 0;
    virtual void OnClose(SOCKET s) = 0;

protected:
    ~IPluginNetEvent() = default;
};
