#pragma once
// The room of a reply text kept from reply to reply on the window thread: the network's one reply text
// (CPluginNetwork::SendWritten) and the texts a service keeps to send again.
#include <cstddef>

inline constexpr std::size_t kReplyRoom = 2048;  // reserved at once, enough for the usual reply
// A text grown past this by a large reply gives its memory back after use.
inline constexpr std::size_t kKeptReplyRoom = 64 * 1024;
