#pragma once
// Request lines, the exact reply texts and the JSON pieces of both, and log searches, shared by the suites
// that talk to the plug-in's servers over TCP. The plug-in writes compact JSON with its keys in byte order,
// so a std::map of members gives the exact bytes.
#include <cstddef>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/TimeText.h"
#include "common/Utf8.h"

namespace e2e {

// Members by key; what a value holds (JSON text or the content of a JSON string) is the user's to say.
using Fields = std::map<std::string, std::string>;

// A number as the API writes it: a JSON string.
inline std::string N(long long value) {
    return '"' + std::to_string(value) + '"';
}

// A text as a JSON string (no escaping: the tests' texts need none).
inline std::string Q(const std::string& text) {
    return '"' + text + '"';
}

// A host's wide text as replies carry it.
inline std::string Utf8(const std::wstring& text) {
    return WideToUtf8(text.c_str());
}

// A time as replies write it in the market's own time zone.
inline std::string MarketTime(int unixTime, int market) {
    std::string text;
    FormatMarketTime(text, unixTime, market);
    return text;
}

// {"k":v,...} with every value already JSON text.
inline std::string Obj(const Fields& members) {
    std::string text = "{";
    for (const auto& [key, value] : members) {
        text += (text.size() > 1 ? ",\"" : "\"") + key + "\":" + value;
    }
    return text + "}";
}

// {"k":"v",...} with every value a JSON string.
inline std::string JsonObject(const Fields& fields) {
    Fields members;
    for (const auto& [key, value] : fields) members.emplace(key, Q(value));
    return Obj(members);
}

// [a,b,...] of JSON texts; an empty array is written as null.
inline std::string Arr(const std::vector<std::string>& items) {
    if (items.empty()) return "null";
    std::string text = "[";
    for (const std::string& item : items) text += (text.size() > 1 ? "," : "") + item;
    return text + "]";
}

// fields with the changes applied (an empty value in changes still sets the key).
inline Fields With(Fields fields, std::initializer_list<std::pair<const std::string, std::string>> changes) {
    for (const auto& [key, value] : changes) fields[key] = value;
    return fields;
}

// A request line (no line break) whose ReqParam is this JSON text.
inline std::string RequestWithParam(int protocol, std::string_view reqParam) {
    return R"({"Version":"1","Protocol":")" + std::to_string(protocol) + R"(","ReqParam":)" +
           std::string(reqParam) + "}";
}

// A request line whose ReqParam object holds these members' JSON text.
inline std::string QuoteRequest(int protocol, std::string_view members) {
    std::string param = "{";
    param += members;
    param += '}';
    return RequestWithParam(protocol, param);
}

// A request line with its line break whose ReqParam members are all JSON strings.
inline std::string TradeRequest(int protocol, const Fields& body) {
    return RequestWithParam(protocol, JsonObject(body)) + "\r\n";
}

// The request body of a buy limit order.
inline Fields PlaceFields(int env, int cookie, const std::string& code, long long price, long long qty) {
    return {{"EnvType", std::to_string(env)},
            {"Cookie", std::to_string(cookie)},
            {"OrderSide", "0"},
            {"OrderType", "0"},
            {"Price", std::to_string(price)},
            {"Qty", std::to_string(qty)},
            {"StockCode", code}};
}

// A request with a number outside every range: the plug-in answers it with 403 on the window thread.
inline std::string Request403(int protocol) {
    return R"({"Protocol":")" + std::to_string(protocol) + R"(","Version":"1"})";
}

// The exact reply to a request as every service writes it (RetData only when given).
inline std::string ReplyText(std::string_view protocol, std::string_view errCode, std::string_view errDesc,
                             std::string_view retData = {}) {
    std::string text = R"({"ErrCode":")" + std::string(errCode) + R"(","ErrDesc":")" + std::string(errDesc) +
                       R"(","Protocol":")" + std::string(protocol) + "\"";
    if (!retData.empty()) {
        text += R"(,"RetData":)" + std::string(retData);
    }
    return text + R"(,"Version":"1"})" + "\r\n\r\n";
}

inline std::string QuoteReply(int protocol, std::string_view errCode, std::string_view errDesc,
                              std::string_view retData = {}) {
    return ReplyText(std::to_string(protocol), errCode, errDesc, retData);
}

// A reply whose RetData, when given, holds only JSON strings.
inline std::string TradeReply(int protocol, long long errCode, const std::string& errDesc,
                              const std::optional<Fields>& body) {
    return QuoteReply(protocol, std::to_string(errCode), errDesc, body ? JsonObject(*body) : std::string{});
}

inline std::string Reply403(const std::string& protocol) {
    return ReplyText(protocol, "403", "协议命令号错误");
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
