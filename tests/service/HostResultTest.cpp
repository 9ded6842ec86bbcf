/*
 * Checks how host result numbers turn into the error code and text sent to clients, including
 * numbers with no text of their own.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "selvane/service/HostResult.h"

namespace {

// Results without their own text, such as 6, 11 and -1, give 400 and have the number appended.
TEST(HostResultTest, CodesAndTexts) {
    struct Case {
        int hostResult;
        int errCode;
        const char* text;
    } cases[] = {
        {0, 0, "Success!"},
        {1, 400, "请求遇到未知错误"},
        {2, 406, "请求到达最大查询数"},
        {3, 402, "请求代码没找到"},
        {4, 404, "请求插件GUID传错"},
        {5, 400, "请求行情接口未完成"},
        {6, 400, "请求未知错误:6"},
        {7, 405, "请求查询频率限制导致失败"},
        {8, 503, "请求网络异常，发送失败"},
        {9, 404, "参数错误"},
        {10, 504, "当前请求不允许"},
        {11, 400, "请求未知错误:11"},
        {-1, 400, "请求未知错误:-1"},
        {INT_MIN, 400, "请求未知错误:-2147483648"},
        {INT_MAX, 400, "请求未知错误:2147483647"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hostResult);
        EXPECT_EQ(HostResultToErrCode(c.hostResult), c.errCode);
        // Starts non-empty to show that the old content is replaced, not appended to.
        std::string out = "old";
        EXPECT_EQ(HostResultToErrDesc(out, c.hostResult), c.text);
    }
}

// Spelled as bytes so the check does not depend on how the compiler encodes string literals.
TEST(HostResultTest, TextsAreUtf8BytesExactly) {
    std::string out;
    HostResultToErrDesc(out, 8);
    // The comma is the full-width one, U+FF0C.
    EXPECT_EQ(out,
              "\xE8\xAF\xB7\xE6\xB1\x82\xE7\xBD\x91\xE7\xBB\x9C\xE5\xBC\x82\xE5\xB8\xB8\xEF\xBC\x8C"
              "\xE5\x8F\x91\xE9\x80\x81\xE5\xA4\xB1\xE8\xB4\xA5");
}

}  // namespace
