#pragma once
// Request lines, the exact 403 reply and log searches shared by the end-to-end tests.
#include <cstddef>
#include <string>
#include <string_view>

namespace e2e {

// A request with a number outside every range: the plug-in answers it with 403 on the window thread.
inline std::string Request403(int protocol) {
    return R"({"Protocol":")" + std::to_string(protocol) + R"(","Version":"1"})";
}

inline std::string Reply403(const std::string& protocol) {
    return R"({"ErrCode":"403","ErrDesc":"协议命令号错误","Protocol":")" + protocol + R"(","Version":"1"})" +
           "\r\n\r\n";
}
inline std::string Reply403(int protocol) {
    return Reply403(std::to_string(protocol));
}

inline std::size_t CountOf(std::string_view text, std::string_view part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string_view::npos;
         at = text.find(part, at + part.size()))
        ++count;
    return count;
}

}  // namespace e2e
