#include "selvane/frame/LineFramer.h"

CLineFramer::Pending& CLineFramer::PendingOf(SOCKET s) {
    auto [it, inserted] = m_pending.try_emplace(s);
    if (inserted) it->second.text.reserve(kReservedLength);
    return it->second;
}

bool CLineFramer::Append(Pending& pending, const char* bytes, std::size_t count) {
    if (pending.text.size() + count > kMaxPendingLength) {
        std::string().swap(pending.text);  // give the memory back at once
        pending.discarding = true;
        return false;
    }
    pending.text.append(bytes, count);
    return true;
}

void CLineFramer::ResetPending(Pending& pending) {
    // A rare long line should not keep its memory for the life of the connection.
    if (pending.text.capacity() > 1024 * 1024) {
        std::string().swap(pending.text);
    } else {
        pending.text.clear();
    }
    pending.discarding = false;
}
