/*
 * Manages the unfinished line kept for each socket between blocks. Frame fills an entry through
 * Append and empties it through ResetPending; the entry itself stays in the map until Drop or
 * Clear.
 */
#include "selvane/frame/LineFramer.h"

#include <algorithm>

#include "selvane/service/SecretText.h"

namespace {

// A rare long line should not keep its memory for the life of the connection.
constexpr std::size_t kLongestKeptRoom = 1024 * 1024;

}  // namespace

void CLineFramer::Drop(SOCKET s) {
    auto found = m_pending.find(s);
    if (found == m_pending.end()) return;
    WipeSecret(found->second.text);
    m_pending.erase(found);
}

void CLineFramer::Clear() {
    for (auto& [s, pending] : m_pending) WipeSecret(pending.text);
    m_pending.clear();
}

CLineFramer::Pending& CLineFramer::PendingOf(SOCKET s) {
    auto [it, inserted] = m_pending.try_emplace(s);
    if (inserted) it->second.text.reserve(kReservedLength);
    return it->second;
}

bool CLineFramer::Append(Pending& pending, const char* bytes, std::size_t count) {
    if (pending.text.size() + count > kMaxPendingLength) {
        WipeSecret(pending.text);
        std::string().swap(pending.text);  // give the memory back at once
        // Frame now skips this line's bytes up to the next separator, where ResetPending lifts the
        // flag, so the overflow is reported once.
        pending.discarding = true;
        return false;
    }
    // Growing first keeps append from reallocating, which would free the old buffer unwiped.
    if (pending.text.size() + count > pending.text.capacity())
        Grow(pending.text, pending.text.size() + count);
    pending.text.append(bytes, count);
    return true;
}

void CLineFramer::Grow(std::string& text, std::size_t length) {
    std::string larger;
    // At least doubles the room: a full 10240-byte buffer that needs 10300 bytes asks for 20480.
    larger.reserve(std::max(length, 2 * text.capacity()));
    larger.append(text);
    WipeSecret(text);
    text.swap(larger);
}

void CLineFramer::ResetPending(Pending& pending) {
    WipeSecretBytes(pending.text.data(), pending.text.size());
    if (pending.text.capacity() > kLongestKeptRoom) {
        std::string().swap(pending.text);
    } else {
        pending.text.clear();
    }
    pending.discarding = false;
}
