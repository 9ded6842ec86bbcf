/*
 * Blocks Run until RequestQuit sets the shared flag; a quit requested beforehand makes Run return
 * at once.
 */
#include "hostsim/HostMainLoop.h"

namespace hostsim {

void HostMainLoop::Run() {
    std::unique_lock<std::mutex> guard(m_lock);
    m_wake.wait(guard, [this] { return m_quit; });
    m_quit = false;
}

void HostMainLoop::RequestQuit() {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_quit = true;
    }
    m_wake.notify_all();
}

}  // namespace hostsim
