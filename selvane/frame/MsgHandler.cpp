/*
 * Carries events to a sink on the thread that owns a hidden window, each as a heap record whose
 * pointer travels in a window message. A post returns at once and a send waits, but both arrive in
 * OnEventMsg, which frees the record and then calls the sink. A record that never gets there is
 * freed by its sender or by the discard callback.
 */
#include "selvane/frame/MsgHandler.h"

#include <algorithm>

namespace {

MsgEventInfo* RecordOf(platform::LPARAM lParam) {
    return reinterpret_cast<MsgEventInfo*>(lParam);
}

platform::LPARAM ParamOf(MsgEventInfo* info) {
    return reinterpret_cast<platform::LPARAM>(info);
}

// A record still queued when the window goes away is freed here, since nobody else owns it any more.
void DiscardRecord(platform::HWND, UINT msg, platform::WPARAM, platform::LPARAM lParam) {
    if (msg == WM_MSGHANDLER_EVENT) delete RecordOf(lParam);
}

}  // namespace

CMsgHandler::~CMsgHandler() {
    DestroyWindow();
}

bool CMsgHandler::CreateMsgWnd() {
    DestroyWindow();
    platform::HWND window = platform::CreateHiddenWindow(
        [this](platform::HWND, UINT msg, platform::WPARAM wParam, platform::LPARAM lParam) {
            return WindowProc(msg, wParam, lParam);
        },
        DiscardRecord);
    m_hWnd.store(window);
    return window != 0;
}

// The records still queued are dropped with the window.
bool CMsgHandler::DestroyWindow() {
    // Otherwise an event whose record went with the old window would still count as queued, and
    // PostEvent would keep skipping it.
    m_postedEvents.clear();
    platform::HWND window = m_hWnd.exchange(0);
    return window != 0 && platform::DestroyWindow(window);
}

void CMsgHandler::PostEvent(int nEvent) {
    platform::HWND window = m_hWnd.load();
    if (window == 0 || m_pEventInterface == nullptr) return;
    if (std::find(m_postedEvents.begin(), m_postedEvents.end(), nEvent) != m_postedEvents.end()) return;
    auto* info = new MsgEventInfo{nEvent, 0, 0};
    if (platform::PostMessage(window, WM_MSGHANDLER_EVENT, MSG_EVENT_POSTED, ParamOf(info))) {
        // Noted only once the post has succeeded, so that a failed one can be tried again.
        m_postedEvents.push_back(nEvent);
    } else {
        delete info;
    }
}

bool CMsgHandler::SendEvent(int nEvent, int nParam1, int nParam2) {
    platform::HWND window = m_hWnd.load();
    if (window == 0) return false;
    auto* info = new MsgEventInfo{nEvent, nParam1, nParam2};
    bool accepted = false;
    platform::SendMessage(window, WM_MSGHANDLER_EVENT, 0, ParamOf(info), &accepted);
    // Once accepted, the record is the window's to free; deleting it here too would free it twice.
    if (!accepted) delete info;
    return accepted;
}

platform::LRESULT CMsgHandler::OnEventMsg(platform::WPARAM wParam, platform::LPARAM lParam) {
    MsgEventInfo* info = RecordOf(lParam);
    if (info == nullptr) return 0;
    // Copied so that the record is already freed whatever the sink does.
    const MsgEventInfo event = *info;
    delete info;
    // Before the sink runs, so that what it queues anew is posted anew.
    if (wParam == MSG_EVENT_POSTED) std::erase(m_postedEvents, event.nEvent);
    if (m_pEventInterface != nullptr)
        m_pEventInterface->OnMsgEvent(event.nEvent, event.nParam1, event.nParam2);
    return 0;
}

platform::LRESULT CMsgHandler::WindowProc(UINT msg, platform::WPARAM wParam, platform::LPARAM lParam) {
    return msg == WM_MSGHANDLER_EVENT ? OnEventMsg(wParam, lParam) : 0;
}
