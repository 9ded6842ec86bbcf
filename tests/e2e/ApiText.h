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

// A quote request line and the exact reply to it (RetData only when given).
inline std::string QuoteRequest(int protocol, const std::string& reqParam) {
    return R"({"Version":"1","Protocol":")" + std::to_string(protocol) + R"(","ReqParam":{)" + reqParam +
           "}}";
}

inline std::string QuoteReply(int protocol, const std::string& errCode, const std::string& errDesc,
                              const std::string& retData = {}) {
    std::string text = R"({"ErrCode":")" + errCode + R"(","ErrDesc":")" + errDesc + R"(","Protocol":")" +
                       std::to_string(protocol) + "\"";
    if (!retData.empty()) {
        text += R"(,"RetData":)" + retData;
    }
    return text + R"(,"Version":"1"})" + "\r\n\r\n";
}

inline std::size_t CountOf(std::string_view text, std::string_view part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string_view::npos;
         at = text.find(part, at + part.size()))
        ++count;
    return count;
}

}  // namespace e2e
