#pragma once

#include <mutex>

// Mutual exclusion between a thread's EnterCriticalSection and its LeaveCriticalSection.
class QvCriticalSection {
public:
    QvCriticalSection();
    virtual ~QvCriticalSection();

    QvCriticalSection(const QvCriticalSection&) = delete;
    QvCriticalSection& operator=(const QvCriticalSection&) = delete;

    // The flag exists for callers written against the original library; this implementation has no use for
    // it.
    void EnterCriticalSection(bool bFlag);
    void LeaveCriticalSection(bool bFlag);

private:
    std::mutex m_mutex;
};
