#include "tarvik/core/HistDownParseThread.h"

#include "tarvik/core/HistDataDispatcher.h"

namespace {
constexpr int kTickMs = 50;
}

CHistDownParseThread::~CHistDownParseThread() {
    StopAndJoin(3000);
}

unsigned CHistDownParseThread::Run() {
    while (!m_exitEvent.Wait(kTickMs)) {
        if (m_owner) m_owner->OnTimer(100);
    }
    m_exitEvent.Reset();
    if (m_owner) m_owner->Stop();
    return 0;
}
