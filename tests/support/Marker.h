#pragma once
// Shows that the plug-in sent nothing, without waiting a while: a marker is a request outside every served
// range, answered 403 on the window thread while its line is handled, so its answer comes after every reply
// that the lines sent before it were given while they were handled. A second marker, sent once the first is
// answered, comes after what that handling posted to the window thread as well (the 368 pass of a quote
// handler): those posts stand ahead of its line in the thread's queue. Neither proves anything about what a
// timer or the host does later; wait for that event itself.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "support/ApiText.h"
#include "support/TcpClient.h"

namespace testsupport {

inline constexpr int kMarkerProtocol = 9900;

// The messages that came before the answer to a marker sent now; nothing when that answer did not come in
// time.
inline std::optional<std::vector<std::string>> ReadUntilMarker(
    TcpClient& client, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    if (!client.Send(e2e::Request403(kMarkerProtocol) + "\r\n")) return std::nullopt;
    const std::string answer = e2e::Reply403(kMarkerProtocol);
    std::vector<std::string> before;
    for (auto message = client.ReadMessage(timeout); message.has_value();
         message = client.ReadMessage(timeout)) {
        if (*message == answer) return before;
        before.push_back(*message);
    }
    return std::nullopt;
}

// The messages that came before the answers to two markers, the second sent once the first was answered.
inline std::optional<std::vector<std::string>> ReadUntilMarkers(TcpClient& client) {
    std::optional<std::vector<std::string>> before = ReadUntilMarker(client);
    if (!before) return std::nullopt;
    std::optional<std::vector<std::string>> after = ReadUntilMarker(client);
    if (!after) return std::nullopt;
    before->insert(before->end(), after->begin(), after->end());
    return before;
}

// True when both markers are answered and nothing came before their answers.
inline bool NothingBeforeMarkers(TcpClient& client) {
    const std::optional<std::vector<std::string>> before = ReadUntilMarkers(client);
    return before.has_value() && before->empty();
}

}  // namespace testsupport
