#pragma once
// Interface and plug-in identifiers in the 16-byte Windows layout.
#include <cstdint>
#include <cstring>

struct GUID {
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];
};
static_assert(sizeof(GUID) == 16, "GUID must keep the 16-byte layout");

inline bool operator==(const GUID& a, const GUID& b) {
    return std::memcmp(&a, &b, sizeof(GUID)) == 0;
}
inline bool operator!=(const GUID& a, const GUID& b) {
    return !(a == b);
}
// Byte order of the memory image, so GUIDs can key ordered containers.
inline bool operator<(const GUID& a, const GUID& b) {
    return std::memcmp(&a, &b, sizeof(GUID)) < 0;
}

// The plug-in's own identity, passed with every request report and connection-closed notice.
inline constexpr GUID PLUGIN_GUID_SELVANE = {
    0x70386302, 0xA1F1, 0x4395, {0x8C, 0x76, 0x4F, 0x89, 0x66, 0x2D, 0x54, 0x0E}};

// Host services handed out by IHostCore::GetInterface.
inline constexpr GUID IID_IHostQuoteData = {
    0xB75073E3, 0xAA3A, 0x4717, {0xAC, 0xA2, 0x11, 0x94, 0xA1, 0x03, 0x78, 0xC7}};
inline constexpr GUID IID_IHostQuoteRequest = {
    0x9C65990C, 0x0903, 0x4185, {0x97, 0x12, 0x3E, 0xA7, 0xAB, 0x34, 0x0D, 0xC5}};
inline constexpr GUID IID_IHostReport = {
    0xDF2CBA3E, 0x98C4, 0x4391, {0x88, 0x23, 0x32, 0xC1, 0x7D, 0xEA, 0x93, 0x1E}};
inline constexpr GUID IID_IHostTrade_HK = {
    0x69A88049, 0x252E, 0x4A12, {0x83, 0x41, 0xDD, 0x4C, 0x6E, 0x84, 0x8B, 0x27}};
inline constexpr GUID IID_IHostTrade_US = {
    0x66C2E76D, 0x8786, 0x4BF0, {0x95, 0x34, 0xD2, 0x86, 0x4D, 0x53, 0x09, 0xC6}};

// Version of the plug-in interface that GetVkPluginMoudle reports and the host accepts.
inline constexpr int VK_PLUGIN_INTERFACE_VERSION = 125;
