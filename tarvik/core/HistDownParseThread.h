#pragma once
// The dispatcher's worker thread: calls the owner's OnTimer with its tick id every 50 ms until its exit event
// is set, then the owner's Stop().
#include "tarvik/core/CMThreadBase.h"

class CHistDataDispatcher;

class CHistDownParseThread : public CMHelper::CCMThreadBase {
public:
    ~CHistDownParseThread() override;

    void SetOwner(CHistDataDispatcher* owner) { m_owner = owner; }
    const CManualResetEvent& ExitEvent() const { return m_exitEvent; }
    // After a stop that ran out of time: waits for the thread to end, however long it takes.
    void WaitForEnd() { StopAndJoin(0); }

protected:
    unsigned Run() override;

private:
    CHistDataDispatcher* m_owner = nullptr;
};
