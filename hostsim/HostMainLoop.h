#pragma once
// The main thread's loop of vorn-host: runs until a quit is requested, from any thread.
#include <condition_variable>
#include <mutex>

namespace hostsim {

class HostMainLoop {
public:
    void Run();
    void RequestQuit();

private:
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_quit = false;
};

}  // namespace hostsim
