#pragma once
// Per-owner timers on a hidden window: each tick reaches the owner as OnTimeEvent(event id) on the window
// thread. Everything here is used only on the window thread.
#include <cstdint>
#include <map>

#include "platform/WindowThread.h"
#include "selvane/frame/TimerWndInterface.h"

struct TimerWndEntry {
    std::int32_t nElapse = 0;
    std::int32_t nTimerID = 0;
    std::int32_t nEventID = 0;
};

class CTimerMsgWndEx {
public:
    CTimerMsgWndEx() = default;
    CTimerMsgWndEx(const CTimerMsgWndEx&) = delete;
    CTimerMsgWndEx& operator=(const CTimerMsgWndEx&) = delete;
    virtual ~CTimerMsgWndEx();

    bool Create();
    bool Destroy();
    bool StartTimer(UINT nElapse, int nEventID);
    void StopTimer(int nEventID);
    TimerWndEntry* FindTimerByEvent(int nEventID);
    platform::HWND GetSafeHwnd() const { return m_hWnd; }

    static void TimerProc(platform::HWND hWnd, UINT msg, std::uint64_t nTimerID, DWORD time);
    void OnTimer(std::uint64_t nTimerID);

private:
    void KillAndFree(std::map<std::uint64_t, TimerWndEntry*>::iterator entry);

    std::map<std::uint64_t, TimerWndEntry*> m_mapTimer;

public:
    // Written directly by the owner before Create.
    CTimerWndInterface* m_pTimerInterface = nullptr;

private:
    platform::HWND m_hWnd = 0;
};

// Window handle -> object, for the static timer callback.
extern std::map<platform::HWND, CTimerMsgWndEx*> g_mapTimerWnd;
// Next timer id of the process; every started timer takes a fresh one.
extern int g_nTimerID;
