#pragma once
// Hidden window that turns WM_MSGHANDLER_EVENT records into calls of its sink on the window thread.
#include <atomic>
#include <vector>

#include "platform/WindowThread.h"
#include "selvane/frame/MsgHandlerEvent.h"
#include "selvane/frame/MsgHandlerEventInterface.h"

class CMsgHandler {
public:
    CMsgHandler() = default;
    CMsgHandler(const CMsgHandler&) = delete;
    CMsgHandler& operator=(const CMsgHandler&) = delete;
    ~CMsgHandler();

    // Window thread. Replaces an existing window; the new one belongs to the calling thread.
    bool CreateMsgWnd();
    bool DestroyWindow();
    // Window thread: queues {nEvent, 0, 0} for later; nothing without window or sink. An event that is
    // queued already is not queued again: its one delivery does the work both posts asked for, so a flood
    // of posts never stands in the window thread's queue ahead of other work.
    void PostEvent(int nEvent);
    // Any thread: delivers {nEvent, nParam1, nParam2} and returns after OnEventMsg has returned on the window
    // thread (a direct call there). False when there was no window to take the record.
    bool SendEvent(int nEvent, int nParam1, int nParam2);
    platform::LRESULT OnEventMsg(platform::WPARAM wParam, platform::LPARAM lParam);
    platform::HWND GetSafeHwnd() const { return m_hWnd.load(); }

    // Written directly by the owner, normally right before CreateMsgWnd.
    CMsgHandlerEventInterface* m_pEventInterface = nullptr;

private:
    platform::LRESULT WindowProc(UINT msg, platform::WPARAM wParam, platform::LPARAM lParam);

    // Read by sending threads, written on the window thread.
    std::atomic<platform::HWND> m_hWnd{0};
    std::vector<int> m_postedEvents;  // window thread: posted and not delivered yet
};
