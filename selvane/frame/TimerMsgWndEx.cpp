/*
 * Turns window timers into events for an owner. StartTimer files an entry under a new timer id; a
 * tick enters at the static TimerProc, which finds the object by its window handle, and OnTimer
 * then finds the entry and passes on its event id. StartTimer is refused until Create has
 * succeeded, and Destroy stops the timers before the window goes.
 */
#include "selvane/frame/TimerMsgWndEx.h"

// Built before, and destroyed after, every other static object, since owners may be static objects
// themselves.
__attribute__((init_priority(101))) std::map<platform::HWND, CTimerMsgWndEx*> g_mapTimerWnd;
int g_nTimerID = 1;

namespace {

platform::LRESULT IgnoreMessage(platform::HWND, UINT, platform::WPARAM, platform::LPARAM) {
    return 0;
}

}  // namespace

CTimerMsgWndEx::~CTimerMsgWndEx() {
    Destroy();
    for (auto& [timerId, entry] : m_mapTimer) delete entry;
    m_mapTimer.clear();
}

bool CTimerMsgWndEx::Create() {
    if (m_hWnd == 0) {
        m_hWnd = platform::CreateHiddenWindow(IgnoreMessage);
        if (m_hWnd != 0) g_mapTimerWnd[m_hWnd] = this;
    }
    return m_hWnd != 0;
}

bool CTimerMsgWndEx::Destroy() {
    if (m_hWnd == 0) return false;
    while (!m_mapTimer.empty()) KillAndFree(m_mapTimer.begin());
    g_mapTimerWnd.erase(m_hWnd);
    bool destroyed = platform::DestroyWindow(m_hWnd);
    m_hWnd = 0;
    return destroyed;
}

bool CTimerMsgWndEx::StartTimer(UINT nElapse, int nEventID) {
    if (m_hWnd == 0) return false;
    // An event has at most one timer: starting event 5 again drops its old timer first, and if
    // SetTimer then fails, event 5 is left with none.
    StopTimer(nEventID);
    // With a new id, a late tick of the stopped timer finds no entry in OnTimer and cannot pass
    // for the restarted one.
    const int timerId = g_nTimerID++;
    if (platform::SetTimer(m_hWnd, static_cast<std::uint64_t>(timerId), nElapse, TimerProc) == 0)
        return false;
    m_mapTimer[static_cast<std::uint64_t>(timerId)] =
        new TimerWndEntry{static_cast<std::int32_t>(nElapse), timerId, nEventID};
    return true;
}

void CTimerMsgWndEx::StopTimer(int nEventID) {
    if (TimerWndEntry* running = FindTimerByEvent(nEventID)) {
        KillAndFree(m_mapTimer.find(static_cast<std::uint64_t>(running->nTimerID)));
    }
}

TimerWndEntry* CTimerMsgWndEx::FindTimerByEvent(int nEventID) {
    for (auto& [timerId, entry] : m_mapTimer) {
        if (entry->nEventID == nEventID) return entry;
    }
    return nullptr;
}

void CTimerMsgWndEx::TimerProc(platform::HWND hWnd, UINT, std::uint64_t nTimerID, DWORD) {
    auto found = g_mapTimerWnd.find(hWnd);
    if (found != g_mapTimerWnd.end() && found->second->m_hWnd == hWnd) found->second->OnTimer(nTimerID);
}

void CTimerMsgWndEx::OnTimer(std::uint64_t nTimerID) {
    auto found = m_mapTimer.find(nTimerID);
    if (found != m_mapTimer.end() && m_pTimerInterface != nullptr) {
        // Nothing of the entry is touched after this call, so the owner may stop or restart the
        // same timer from within OnTimeEvent.
        m_pTimerInterface->OnTimeEvent(found->second->nEventID);
    }
}

void CTimerMsgWndEx::KillAndFree(std::map<std::uint64_t, TimerWndEntry*>::iterator entry) {
    platform::KillTimer(m_hWnd, entry->first);
    delete entry->second;
    m_mapTimer.erase(entry);
}
