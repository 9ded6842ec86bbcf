#pragma once
// Enters a critical section for the rest of the scope and leaves it on every way out. Null is ignored.
#include "common/CriticalSection.h"

class CAutoLock {
public:
    explicit CAutoLock(CCriticalSection* section) : m_section(section) {
        if (m_section != nullptr) m_section->Enter();
    }
    ~CAutoLock() {
        if (m_section != nullptr) m_section->Leave();
    }
    CAutoLock(const CAutoLock&) = delete;
    CAutoLock& operator=(const CAutoLock&) = delete;

private:
    CCriticalSection* m_section;
};
