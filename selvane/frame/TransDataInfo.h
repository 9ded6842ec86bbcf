#pragma once
#include <cstdint>
#include <memory>

// One buffer block of the TCP server, used for both directions.
struct TransDataInfo {
    std::int32_t id = 0;
    std::int32_t done = 0;      // sent, or taken by the window thread
    std::int32_t complete = 0;  // the I/O on it has finished
    std::int32_t posted = 0;    // handed to a send or receive in progress
    std::int32_t capacity = 0;
    std::int32_t length = 0;  // bytes of valid data
    std::unique_ptr<char[]> buffer;
};
