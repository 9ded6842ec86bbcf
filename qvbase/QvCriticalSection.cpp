/*
 * Wraps a std::mutex, so a thread must not enter again before it leaves.
 */
#include "qvbase/QvCriticalSection.h"

QvCriticalSection::QvCriticalSection() = default;

QvCriticalSection::~QvCriticalSection() = default;

void QvCriticalSection::EnterCriticalSection(bool /*bFlag*/) {
    m_mutex.lock();
}

void QvCriticalSection::LeaveCriticalSection(bool /*bFlag*/) {
    m_mutex.unlock();
}
