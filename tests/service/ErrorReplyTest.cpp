/*
 * Checks the exact bytes of a reply that carries only the error header. Each case passes a
 * protocol, code and text to MakeHeaderOnlyReply and compares the whole string.
 */
#include <gtest/gtest.h>

#include <string>

#include "selvane/service/ErrorReply.h"

namespace {

struct ErrorReplyCase {
    const char* name;
    int protocol;
    INT64 errCode;
    std::string_view errDesc;
    std::string expected;
};

class ErrorReplyTest : public testing::TestWithParam<ErrorReplyCase> {};

TEST_P(ErrorReplyTest, IsTheHeaderAloneEndedByTwoLineBreaks) {
    const ErrorReplyCase& c = GetParam();
    EXPECT_EQ(MakeHeaderOnlyReply(c.protocol, c.errCode, c.errDesc), c.expected);
}

// Whole strings are compared, so key order counts too: ErrCode, ErrDesc, Protocol, Version.
// Numbers are written as quoted strings, so -5 becomes "-5", and an empty text keeps its ErrDesc
// key. The blank line from "\r\n\r\n" ends each reply.
INSTANTIATE_TEST_SUITE_P(
    Replies, ErrorReplyTest,
    testing::Values(
        ErrorReplyCase{
            "ProtocolOutsideEveryRange", 9999, 403, errtext::kProtocolCommand,
            "{\"ErrCode\":\"403\",\"ErrDesc\":\"协议命令号错误\",\"Protocol\":\"9999\",\"Version\":\"1\"}"
            "\r\n\r\n"},
        ErrorReplyCase{
            "UnservedQuoteNumber", 1003, 404, errtext::kProtocolNumber,
            "{\"ErrCode\":\"404\",\"ErrDesc\":\"协议号错误！\",\"Protocol\":\"1003\",\"Version\":\"1\"}"
            "\r\n\r\n"},
        ErrorReplyCase{
            "TradeTimeout", 6003, 502, errtext::kProtocolTimeout,
            "{\"ErrCode\":\"502\",\"ErrDesc\":\"协议超时\",\"Protocol\":\"6003\",\"Version\":\"1\"}"
            "\r\n\r\n"},
        ErrorReplyCase{
            "NegativeProtocolAndEmptyText", -5, 400, "",
            "{\"ErrCode\":\"400\",\"ErrDesc\":\"\",\"Protocol\":\"-5\",\"Version\":\"1\"}\r\n\r\n"}),
    [](const testing::TestParamInfo<ErrorReplyCase>& info) { return info.param.name; });

}  // namespace
