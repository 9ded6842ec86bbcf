/*
 * Turns SIGINT and SIGTERM into an ordinary callback on the thread whose event loop serves the
 * notifier. Blocking, reading and unblocking share the set from EndSignals, because a signalfd
 * delivers a signal only while it is blocked.
 */
#include "tarvik/app/TarvikSignalWatcher.h"

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <QSocketNotifier>

namespace {

sigset_t EndSignals() {
    sigset_t endSignals;
    sigemptyset(&endSignals);
    sigaddset(&endSignals, SIGINT);
    sigaddset(&endSignals, SIGTERM);
    return endSignals;
}

}  // namespace

void CTarvikSignalWatcher::HoldEndSignals() {
    const sigset_t endSignals = EndSignals();
    pthread_sigmask(SIG_BLOCK, &endSignals, nullptr);
}

CTarvikSignalWatcher::CTarvikSignalWatcher(std::function<void()> onSignal, QObject* parent)
    : QObject(parent), m_onSignal(std::move(onSignal)) {
    const sigset_t endSignals = EndSignals();
    m_fd = signalfd(-1, &endSignals, SFD_NONBLOCK | SFD_CLOEXEC);
    if (m_fd < 0) {
        // Without a descriptor to read them from, the signals end the program as they do by default.
        pthread_sigmask(SIG_UNBLOCK, &endSignals, nullptr);
        return;
    }
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &CTarvikSignalWatcher::OnReadable);
}

CTarvikSignalWatcher::~CTarvikSignalWatcher() {
    // The notifier goes before the descriptor is closed, so it never watches a closed one.
    delete m_notifier;
    if (m_fd >= 0) ::close(m_fd);
}

void CTarvikSignalWatcher::OnReadable() {
    signalfd_siginfo info[4];
    // Reads until the non-blocking descriptor is empty, so SIGINT and SIGTERM arriving together
    // cause one callback.
    while (::read(m_fd, info, sizeof(info)) > 0) {
    }
    if (m_onSignal) m_onSignal();
}
