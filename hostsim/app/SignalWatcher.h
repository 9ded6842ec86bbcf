#pragma once
// Turns SIGINT and SIGTERM into a call on a thread of its own (through a signalfd), so that nothing runs in
// a signal handler. BlockTermination must run before any other thread starts, so that every thread of the
// process leaves the two signals to the watcher.
#include <functional>
#include <thread>

namespace hostsim {

class SignalWatcher {
public:
    SignalWatcher() = default;
    SignalWatcher(const SignalWatcher&) = delete;
    SignalWatcher& operator=(const SignalWatcher&) = delete;
    ~SignalWatcher();

    static bool BlockTermination();
    // onSignal(signal number) runs on the watcher thread, once per signal received.
    bool Start(std::function<void(int)> onSignal);
    void Stop();

private:
    void Watch();

    int m_signalFd = -1;
    int m_stopFd = -1;
    std::function<void(int)> m_onSignal;
    std::thread m_thread;
};

}  // namespace hostsim
