// The compile-time check of trade handler hooks: each fake handler below would compile without the check,
// the shape's default silently running in place of the hook meant; the check must refuse it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "selvane/service/TradeProtocols.h"
#include "selvane/trade/TradeMarket.h"
#include "selvane/trade/TradeReqHandler.h"

namespace {

using Row = TradeProtocol<6007>;

template <class Handler>
using Shape = CTradeReqHandler<Handler, HKTrade, Row>;

class AsNamed : public Shape<AsNamed> {
    friend Shape<AsNamed>;
    static constexpr TradeHooks kHooks{TradeHook::FillErrorBody, TradeHook::FillRecordBody,
                                       TradeHook::WaitsWithoutTimeout, TradeHook::TimeoutMs};
    static constexpr std::int32_t kTimeoutMs = 3000;
    void FillErrorBody(const Row::Req&, Row::Ret&) const;
    void FillRecordBody(const PendingReqInfo&, Row::Ret&) const;
    bool WaitsWithoutTimeout(const PendingReqInfo&) const;
};

class Misspelt : public Shape<Misspelt> {
    friend Shape<Misspelt>;
    static constexpr TradeHooks kHooks{TradeHook::WaitsWithoutTimeout};
    bool WaitWithoutTimeout(const PendingReqInfo&) const;
};

class NotConst : public Shape<NotConst> {
    friend Shape<NotConst>;
    static constexpr TradeHooks kHooks{TradeHook::IsReady};
    bool IsReady();
};

class TimeoutNotNamed : public Shape<TimeoutNotNamed> {
    friend Shape<TimeoutNotNamed>;
    static constexpr std::int32_t kTimeoutMs = 8000;  // the default's value, still a hook of its own
};

class TimeoutOfAnotherType : public Shape<TimeoutOfAnotherType> {
    friend Shape<TimeoutOfAnotherType>;
    static constexpr TradeHooks kHooks{TradeHook::TimeoutMs};
    static constexpr std::int64_t kTimeoutMs = 3000;
};

struct HookCase {
    const char* name;
    bool asNamed;
    bool expected;
};

class TradeHookCheck : public testing::TestWithParam<HookCase> {};

TEST_P(TradeHookCheck, HookIsJudged) {
    EXPECT_EQ(GetParam().asNamed, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Fakes, TradeHookCheck,
    testing::Values(
        HookCase{"NamedBodyHookPasses", Shape<AsNamed>::HookAsNamedBy<TradeHook::FillRecordBody>(), true},
        HookCase{"NamedHookOfTheExactFormPasses",
                 Shape<AsNamed>::HookAsNamedBy<TradeHook::WaitsWithoutTimeout>(), true},
        HookCase{"NamedTimeoutPasses", Shape<AsNamed>::HookAsNamedBy<TradeHook::TimeoutMs>(), true},
        HookCase{"DefaultLeftUnnamedPasses", Shape<AsNamed>::HookAsNamedBy<TradeHook::ReplyTimedOut>(), true},
        HookCase{"MisspeltHookIsRefused", Shape<Misspelt>::HookAsNamedBy<TradeHook::WaitsWithoutTimeout>(),
                 false},
        HookCase{"HookThatIsNotConstIsRefused", Shape<NotConst>::HookAsNamedBy<TradeHook::IsReady>(), false},
        HookCase{"TimeoutLeftUnnamedIsRefused", Shape<TimeoutNotNamed>::HookAsNamedBy<TradeHook::TimeoutMs>(),
                 false},
        HookCase{"TimeoutOfAnotherTypeIsRefused",
                 Shape<TimeoutOfAnotherType>::HookAsNamedBy<TradeHook::TimeoutMs>(), false}),
    [](const testing::TestParamInfo<HookCase>& info) { return std::string(info.param.name); });

}  // namespace
