#pragma once
// What the trade query tests share: the twelve queries by protocol (the host operation each reaches, its
// list member, whether it is HK), their request bodies, and the exact texts of list replies.
#include <cstddef>
#include <cwchar>
#include <string>
#include <vector>

#include "TradeTestKit.h"
#include "common/Utf8.h"

namespace e2e {

struct QueryProtocol {
    int protocol;
    const char* name;
    const char* hostOp;   // the operation's name as the scripted services record it
    const char* listKey;  // empty: the account query, which has no list
    bool hk;
};

inline const std::vector<QueryProtocol> kQueryProtocols = {
    {6007, "HKAccInfo", "QueryAccInfo", "", true},
    {6008, "HKOrder", "QueryOrderList", "HKOrderArr", true},
    {6009, "HKPosition", "QueryPositionList", "HKPositionArr", true},
    {6010, "HKDeal", "QueryDealList", "HKDealArr", true},
    {6011, "HKHisOrder", "QueryHisOrderList", "HKOrderArr", true},
    {6012, "HKHisDeal", "QueryHisDealList", "HKDealArr", true},
    {7007, "USAccInfo", "USQueryAccInfo", "", false},
    {7008, "USOrder", "USQueryOrderList", "USOrderArr", false},
    {7009, "USPosition", "USQueryPositionList", "USPositionArr", false},
    {7010, "USDeal", "USQueryDealList", "USDealArr", false},
    {7011, "USHisOrder", "USQueryHisOrderList", "USOrderArr", false},
    {7012, "USHisDeal", "USQueryHisDealList", "USDealArr", false},
};

inline const QueryProtocol& QueryOf(int protocol) {
    for (const QueryProtocol& query : kQueryProtocols)
        if (query.protocol == protocol) return query;
    return kQueryProtocols.front();
}

// A host text field up to its NUL (never past the field) as UTF-8.
template <std::size_t N>
std::string Utf8Of(const wchar_t (&field)[N]) {
    return WideToUtf8(std::wstring(field, wcsnlen(field, N)).c_str());
}

// A request body with every member the query reads, its filters empty.
inline Fields QueryBody(int protocol, int env, int cookie) {
    Fields body = {{"EnvType", std::to_string(env)}, {"Cookie", std::to_string(cookie)}};
    switch (protocol % 1000) {
        case 8:
            body.insert({{"OrderID", "0"},
                         {"StatusFilterStr", ""},
                         {"StockCode", ""},
                         {"start_time", ""},
                         {"end_time", ""}});
            break;
        case 9:
            body.insert({{"StockType", ""}, {"StockCode", ""}, {"PLRatioMin", ""}, {"PLRatioMax", ""}});
            break;
        case 11:
            body.insert({{"StatusFilterStr", ""}, {"StockCode", ""}, {"start_date", ""}, {"end_date", ""}});
            break;
        case 12:
            body.insert({{"StockCode", ""}, {"start_date", ""}, {"end_date", ""}});
            break;
        default:
            break;
    }
    return body;
}

// The ten account figures, all zero.
inline const Fields kAccountFigures = {{"Power", "0"}, {"ZCJZ", "0"}, {"ZQSZ", "0"}, {"XJJY", "0"},
                                       {"KQXJ", "0"},  {"DJZJ", "0"}, {"ZSJE", "0"}, {"ZGJDE", "0"},
                                       {"YYJDE", "0"}, {"GPBZJ", "0"}};

inline Fields AccountBody(int env, int cookie) {
    Fields body = kAccountFigures;
    body["EnvType"] = std::to_string(env);
    body["Cookie"] = std::to_string(cookie);
    return body;
}

// A successful list reply; no items is JSON null.
inline std::string ListReply(int protocol, int env, int cookie, const std::vector<Fields>& items) {
    std::vector<std::string> list;
    for (const Fields& item : items) list.push_back(JsonObject(item));
    return QuoteReply(
        protocol, "0", "",
        Obj({{"Cookie", N(cookie)}, {"EnvType", N(env)}, {QueryOf(protocol).listKey, Arr(list)}}));
}

// An error reply of a query: the account query always carries its body, the list queries never do.
inline std::string QueryError(int protocol, long long code, const std::string& desc, int env, int cookie) {
    const bool account = std::string(QueryOf(protocol).listKey).empty();
    return TradeReply(protocol, code, desc,
                      account ? std::optional<Fields>(AccountBody(env, cookie)) : std::nullopt);
}

}  // namespace e2e
