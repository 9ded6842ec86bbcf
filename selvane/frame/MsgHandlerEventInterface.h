#pragma once
// Sink of a CMsgHandler: receives each event on the window thread.

class CMsgHandlerEventInterface {
public:
    virtual ~CMsgHandlerEventInterface() = default;
    virtual void OnMsgEvent(int nEvent, int nParam1, int nParam2) = 0;
};
