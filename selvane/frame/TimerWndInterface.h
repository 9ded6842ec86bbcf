#pragma once
// Owner of a CTimerMsgWndEx: receives each tick, by the owner's event id, on the window thread.

class CTimerWndInterface {
public:
    virtual ~CTimerWndInterface() = default;
    virtual void OnTimeEvent(int nEventID) = 0;
};
