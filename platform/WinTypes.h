#pragma once
// The few Windows type names the components keep, with their Linux meaning.
#include <cstdint>

using UINT = std::uint32_t;
using DWORD = std::uint32_t;
using INT64 = std::int64_t;
using UINT64 = std::uint64_t;
using BOOL = int;

// A connection handle issued by the TCP server: a positive number from a counter, never reused while the
// process runs. The file descriptor behind it stays inside the server.
using SOCKET = std::int32_t;
inline constexpr SOCKET INVALID_SOCKET = -1;
