#pragma once
// The window message that carries a MsgEventInfo record to a CMsgHandler window.
#include <cstdint>

#include "platform/WinTypes.h"

// WM_USER + 546. WPARAM is MSG_EVENT_POSTED for a posted record and 0 for a sent one, LPARAM points to a
// MsgEventInfo.
inline constexpr UINT WM_MSGHANDLER_EVENT = 1570;
inline constexpr std::uintptr_t MSG_EVENT_POSTED = 1;

// Allocated with new by the sender, freed by the receiving window (also when it has no sink or drops it).
struct MsgEventInfo {
    std::int32_t nEvent = 0;
    std::int32_t nParam1 = 0;
    std::int32_t nParam2 = 0;
};
