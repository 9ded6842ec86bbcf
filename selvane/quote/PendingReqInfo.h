#pragma once
// One waiting request of a quote handler. Created when the request arrives; once it is answered, timed out
// or dropped with its connection it is cleared and kept for a later request, or freed (at UnInit always);
// it never moves meanwhile, because the host writes the cookie of a pull straight into it. Window thread.
#include <cstdint>

#include "platform/WinTypes.h"

template <class Req>
struct PendingReqInfo {
    SOCKET socket = INVALID_SOCKET;
    std::uint32_t arrival = 0;  // GetTickCount when queued
    int cookie = 0;             // host cookie of the pull made for this request; 0 = none
    INT64 stockId = 0;
    Req request;
};
