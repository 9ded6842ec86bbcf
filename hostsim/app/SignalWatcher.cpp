/*
 * The two signals stay blocked and are read from a signalfd by one thread, which sleeps in poll on
 * that descriptor and on an eventfd that Stop writes to. BlockTermination comes first, since an
 * unblocked signal would be handled the normal way instead of waiting for the signalfd; then
 * Start, then Stop or the destructor.
 */
#include "hostsim/app/SignalWatcher.h"

#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace hostsim {

namespace {
sigset_t TerminationSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

void CloseFd(int& fd) {
    if (fd >= 0) {
        close(fd);
        fd = -1;
    }
}
}  // namespace

SignalWatcher::~SignalWatcher() {
    Stop();
}

bool SignalWatcher::BlockTermination() {
    sigset_t set = TerminationSignals();
    // Acts on the calling thread only; threads it starts later inherit the mask.
    return pthread_sigmask(SIG_BLOCK, &set, nullptr) == 0;
}

bool SignalWatcher::Start(std::function<void(int)> onSignal) {
    Stop();
    sigset_t set = TerminationSignals();
    m_signalFd = signalfd(-1, &set, SFD_CLOEXEC);
    m_stopFd = eventfd(0, EFD_CLOEXEC);
    if (m_signalFd < 0 || m_stopFd < 0) {
        CloseFd(m_signalFd);
        CloseFd(m_stopFd);
        return false;
    }
    // Set before the thread exists, so that Watch can read it without a lock.
    m_onSignal = std::move(onSignal);
    m_thread = std::thread([this] { Watch(); });
    return true;
}

void SignalWatcher::Stop() {
    if (m_thread.joinable()) {
        std::uint64_t one = 1;
        ssize_t written = write(m_stopFd, &one, sizeof(one));
        (void)written;
        // Joined before the descriptors close, so that Watch never polls a closed one. Stop must
        // not be called from onSignal, as the thread would join itself.
        m_thread.join();
    }
    CloseFd(m_signalFd);
    CloseFd(m_stopFd);
}

void SignalWatcher::Watch() {
    for (;;) {
        pollfd fds[2] = {{m_signalFd, POLLIN, 0}, {m_stopFd, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        // Stop wins when both are ready; a signal still waiting is then not reported.
        if (fds[1].revents != 0) {
            return;
        }
        signalfd_siginfo info{};
        if ((fds[0].revents & POLLIN) != 0 && read(m_signalFd, &info, sizeof(info)) == sizeof(info)) {
            m_onSignal(static_cast<int>(info.ssi_signo));
        }
    }
}

}  // namespace hostsim
