#pragma once
// A thread that runs the message loop, for tests that need a window thread other than their own.
#include <functional>
#include <future>
#include <thread>

#include "platform/WindowThread.h"

class LoopThread {
public:
    LoopThread() {
        std::promise<void> ready;
        std::future<void> started = ready.get_future();
        m_thread = std::thread([this, &ready] {
            m_invoker =
                platform::CreateHiddenWindow([](platform::HWND, UINT, platform::WPARAM, platform::LPARAM l) {
                    (*reinterpret_cast<std::function<void()>*>(l))();
                    return platform::LRESULT{0};
                });
            m_handle = platform::CurrentThread();
            ready.set_value();
            m_exitCode = platform::RunMessageLoop();
            platform::DestroyWindow(m_invoker);
        });
        started.wait();
    }
    LoopThread(const LoopThread&) = delete;
    LoopThread& operator=(const LoopThread&) = delete;
    ~LoopThread() { Stop(0); }

    // Runs fn on the loop thread and returns when it has run.
    void Invoke(std::function<void()> fn) {
        platform::SendMessage(m_invoker, platform::WM_USER, 0, reinterpret_cast<platform::LPARAM>(&fn));
    }

    int Stop(int code) {
        if (m_thread.joinable()) {
            platform::RequestQuit(m_handle, code);
            m_thread.join();
        }
        return m_exitCode;
    }

    platform::ThreadHandle Handle() const { return m_handle; }

private:
    platform::HWND m_invoker = 0;
    platform::ThreadHandle m_handle = 0;
    int m_exitCode = -1;
    std::thread m_thread;
};
