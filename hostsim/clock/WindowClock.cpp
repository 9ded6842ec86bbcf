#include "hostsim/clock/WindowClock.h"

#include <algorithm>

namespace hostsim {

WindowClock::WindowClock() : m_origin(std::chrono::steady_clock::now()) {}

WindowClock::~WindowClock() {
    Stop();
}

std::int64_t WindowClock::NowMs() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_origin)
        .count();
}

SimClock::TaskId WindowClock::After(std::int64_t delayMs, Task task) {
    const std::int64_t due = NowMs() + std::max<std::int64_t>(delayMs, 0);
    TaskQueue::Added added = m_tasks.Add(due, std::move(task));
    // Only a new first task changes when the clock must wake. One due now goes straight to the window,
    // without a hop through the alarm thread.
    if (added.earliest) {
        if (delayMs <= 0) {
            PostRunDue();
        } else {
            AlarmNoLaterThan(due);
        }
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
    {
        std::lock_guard<std::mutex> guard(m_alarmLock);
        m_alarmStopping = false;
        m_alarmSleepsUntil.reset();
    }
    m_runDuePosted.store(false);
    m_window.store(window);
    m_alarm = std::thread([this] { AlarmLoop(); });
    ArmForNextTask();
    return true;
}

void WindowClock::Stop() {
    platform::HWND window = m_window.exchange(0);
    if (window != 0) {
        StopAlarm();
        platform::DestroyWindow(window);
    }
}

void WindowClock::StopAlarm() {
    {
        std::lock_guard<std::mutex> guard(m_alarmLock);
        m_alarmStopping = true;
    }
    m_alarmChanged.notify_one();
    if (m_alarm.joinable()) {
        m_alarm.join();
    }
}

void WindowClock::PostRunDue() {
    if (!m_runDuePosted.exchange(true) && !platform::PostMessage(m_window.load(), kRunDueMessage, 0, 0)) {
        m_runDuePosted.store(false);
    }
}

platform::LRESULT WindowClock::Handle(UINT message) {
    if (message == kRunDueMessage) {
        m_runDuePosted.store(false);  // before the run, so that what it adds is posted anew
        RunDueTasks();
        if (IsRunning()) {
            ArmForNextTask();
        }
    }
    return 0;
}

void WindowClock::RunDueTasks() {
    // Only what is due now and was there before: tasks that schedule more at delay 0 wait for the next
    // message, so the loop keeps dispatching the plug-in's own messages in between.
    const std::int64_t now = NowMs();
    const TaskId last = m_tasks.LastAdded();
    while (IsRunning()) {
        auto due = m_tasks.TakeDueAddedBy(now, last);
        if (!due) {
            break;
        }
        due->second();
    }
}

void WindowClock::ArmForNextTask() {
    std::unique_lock<std::mutex> guard(m_alarmLock);
    std::optional<std::int64_t> next = m_tasks.NextDue();
    if (next && *next <= NowMs()) {
        m_alarmAt.reset();
        guard.unlock();
        PostRunDue();
        return;
    }
    SetAlarmLocked(guard, next);
}

void WindowClock::AlarmNoLaterThan(std::int64_t dueMs) {
    std::unique_lock<std::mutex> guard(m_alarmLock);
    if (!m_alarmAt || dueMs < *m_alarmAt) {
        SetAlarmLocked(guard, dueMs);
    }
}

void WindowClock::SetAlarmLocked(std::unique_lock<std::mutex>& guard, std::optional<std::int64_t> dueMs) {
    m_alarmAt = dueMs;
    // A later alarm needs no wake: the thread wakes at the earlier time, finds the later one and sleeps on.
    const bool sooner = dueMs && (!m_alarmSleepsUntil || *dueMs < *m_alarmSleepsUntil);
    guard.unlock();
    if (sooner) {
        m_alarmChanged.notify_one();
    }
}

void WindowClock::AlarmLoop() {
    std::unique_lock<std::mutex> guard(m_alarmLock);
    while (!m_alarmStopping) {
        if (!m_alarmAt) {
            m_alarmSleepsUntil.reset();
            m_alarmChanged.wait(guard);
            continue;
        }
        const auto ringAt = m_origin + std::chrono::milliseconds(*m_alarmAt);
        if (std::chrono::steady_clock::now() < ringAt) {
            m_alarmSleepsUntil = m_alarmAt;
            m_alarmChanged.wait_until(guard, ringAt);
            continue;
        }
        // Rings once; the owning thread sets the next alarm after running what is due.
        m_alarmAt.reset();
        guard.unlock();
        PostRunDue();
        guard.lock();
    }
}

}  // namespace hostsim
