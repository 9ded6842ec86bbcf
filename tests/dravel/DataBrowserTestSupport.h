#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "dravel/IData_Browser.h"

// Readers into buffers of exactly the documented size (256 and 260), so that AddressSanitizer catches any
// write past them.
inline std::string ReadWebSig() {
    std::vector<char> buffer(256, 'x');
    IData_Browser::GetWebSigBase64(buffer.data());
    return std::string(buffer.data(), strnlen(buffer.data(), buffer.size()));
}

inline std::wstring ReadCommFolder() {
    std::vector<wchar_t> buffer(260, L'x');
    IData_Browser::GetAppCommFolder(buffer.data());
    return std::wstring(buffer.data(), wcsnlen(buffer.data(), buffer.size()));
}

// A record whose every byte depends on its offset and on seed.
inline StoreProxyInfo PatternedProxyInfo(std::uint8_t seed) {
    StoreProxyInfo info;
    auto* bytes = reinterpret_cast<std::uint8_t*>(&info);
    for (size_t i = 0; i < sizeof(info); ++i) {
        bytes[i] = static_cast<std::uint8_t>(i * 31 + seed);
    }
    return info;
}

inline bool SameBytes(const StoreProxyInfo& left, const StoreProxyInfo& right) {
    return std::memcmp(&left, &right, sizeof(StoreProxyInfo)) == 0;
}
