#include "hostsim/clock/WindowClock.h"

#include <algorithm>
#include <limits>

namespace hostsim {

namespace {
// The platform timer takes a 32-bit period; a later task just gets a timer that is re-armed when it fires.
constexpr std::int64_t kLongestTimerMs = std::numeric_limits<int>::max();
}  // namespace

WindowClock::WindowClock() : m_origin(std::chrono::steady_clock::now()) {}

WindowClock::~WindowClock() {
    Stop();
}

std::int64_t WindowClock::NowMs() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_origin)
        .count();
}

SimClock::TaskId WindowClock::After(std::int64_t delayMs, Task task) {
    TaskQueue::Added added = m_tasks.Add(NowMs() + std::max<std::int64_t>(delayMs, 0), std::move(task));
    // Only a new first task changes when the timer must fire; the owning thread re-arms it.
    if (added.earliest) {
        platform::PostMessage(m_window.load(), kRearmMessage, 0, 0);
    }
    return added.id;
}

bool WindowClock::Cancel(TaskId id) {
    return m_tasks.Cancel(id);
}

bool WindowClock::Start() {
    if (IsRunning()) {
        return false;
    }
    platform::HWND window = platform::CreateHiddenWindow(
        [this](platform::HWND, UINT message, platform::WPARAM, platform::LPARAM) { return Handle(message); });
    if (window == 0) {
        return false;
    }
    m_window.store(window);
    ArmForNextTask();
    return true;
}

void WindowClock::Stop() {
    platform::HWND window = m_window.exchange(0);
    if (window != 0) {
        platform::DestroyWindow(window);
    }
}

platform::LRESULT WindowClock::Handle(UINT message) {
    if (message == platform::WM_TIMER || message == kRunDueMessage) {
        RunDueTasks();
    }
    if (IsRunning()) {
        ArmForNextTask();
    }
    return 0;
}

void WindowClock::RunDueTasks() {
    // Only what is due now: tasks that schedule more at delay 0 wait for the next message, so the loop
    // keeps dispatching the plug-in's own messages in between.
    const std::int64_t now = NowMs();
    while (IsRunning()) {
        auto due = m_tasks.TakeDue(now);
        if (!due) {
            break;
        }
        due->second();
    }
}

void WindowClock::ArmForNextTask() {
    const platform::HWND window = m_window.load();
    std::optional<std::int64_t> next = m_tasks.NextDue();
    if (!next) {
        platform::KillTimer(window, kTimerId);
        return;
    }
    const std::int64_t wait = *next - NowMs();
    if (wait <= 0) {
        platform::KillTimer(window, kTimerId);
        platform::PostMessage(window, kRunDueMessage, 0, 0);
        return;
    }
    platform::SetTimer(window, kTimerId, static_cast<UINT>(std::min(wait, kLongestTimerMs)), nullptr);
}

}  // namespace hostsim
