/*
 * Uses the host result as an index into one table holding both the error code and the text;
 * results outside the table share one fallback row.
 */
#include "selvane/service/HostResult.h"

#include <cwchar>
#include <iterator>

#include "common/Utf8.h"

namespace {

struct HostResultText {
    int errCode;
    const wchar_t* text;  // null: the text for unknown results
};

// A row's position is its host result, so rows cannot be reordered or dropped: 7 gives 405, 8
// gives 503.
constexpr HostResultText kHostResults[] = {
    {0, L"Success!"},         {400, L"请求遇到未知错误"},         {406, L"请求到达最大查询数"},
    {402, L"请求代码没找到"}, {404, L"请求插件GUID传错"},         {400, L"请求行情接口未完成"},
    {400, nullptr},           {405, L"请求查询频率限制导致失败"}, {503, L"请求网络异常，发送失败"},
    {404, L"参数错误"},       {504, L"当前请求不允许"},
};

constexpr HostResultText kUnknownResult = {400, nullptr};
constexpr const wchar_t* kUnknownResultFormat = L"请求未知错误:%d";

const HostResultText& Lookup(int hostResult) {
    if (hostResult < 0 || hostResult >= static_cast<int>(std::size(kHostResults))) return kUnknownResult;
    return kHostResults[hostResult];
}

}  // namespace

int HostResultToErrCode(int hostResult) {
    return Lookup(hostResult).errCode;
}

std::string& HostResultToErrDesc(std::string& out, int hostResult) {
    const wchar_t* text = Lookup(hostResult).text;
    // Declared outside the branch because text may point into it until the conversion below.
    wchar_t formatted[64] = {};
    if (text == nullptr) {
        std::swprintf(formatted, std::size(formatted), kUnknownResultFormat, hostResult);
        text = formatted;
    }
    out = WideToUtf8(text);
    return out;
}
