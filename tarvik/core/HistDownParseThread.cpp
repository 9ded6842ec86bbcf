/*
 * Uses the timed wait on the exit event as its ticker, so a stop wakes the loop at once; the event
 * is cleared before the owner's Stop().
 */
#include "tarvik/core/HistDownParseThread.h"

#include "tarvik/core/HistDataDispatcher.h"

namespace {
constexpr int kTickMs = 50;
}

CHistDownParseThread::~CHistDownParseThread() {
    StopAndJoin(kDestructorStopLimitMs);
}

unsigned CHistDownParseThread::Run() {
    while (!m_exitEvent.Wait(kTickMs)) {
        if (m_owner) m_owner->OnTimer(CHistDataDispatcher::kParseTimerId);
    }
    m_exitEvent.Reset();
    if (m_owner) m_owner->Stop();
    return 0;
}
