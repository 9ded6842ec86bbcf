// The compile-time check of trade handler hooks: each fake handler below would compile without the check,
// the shape's default silently running in place of the hook meant; the check must refuse it.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "selvane/trade/OrderCommandBase.h"
#include "selvane/trade/TradeMarket.h"
#include "selvane/trade/TradeProtocols.h"
#include "selvane/trade/TradeReqHandler.h"

namespace {

using Row = TradeProtocol<6007>;

// The base that each fake request handler derives from, passing itself as the parameter so that
// the base can look into it.
template <class Handler>
using Shape = CTradeReqHandler<Handler, HKTrade, Row>;

// The handler that does everything right: each hook it declares is named in kHooks and has the
// expected form. Its functions have no bodies, because the check looks only at declarations and
// nothing calls them.
class AsNamed : public Shape<AsNamed> {
    // The hooks and the list are private, so the base can see them only as a friend. The other
    // fakes need the same line.
    friend Shape<AsNamed>;
    static constexpr TradeHooks kHooks{TradeHook::FillErrorBody, TradeHook::FillRecordBody,
                                       TradeHook::WaitsWithoutTimeout, TradeHook::TimeoutMs};
    static constexpr std::int32_t kTimeoutMs = 3000;
    void FillErrorBody(const Row::Req&, Row::Ret&) const;
    void FillRecordBody(const PendingReqInfo&, Row::Ret&) const;
    bool WaitsWithoutTimeout(const PendingReqInfo&) const;
};

// The list names WaitsWithoutTimeout but the function lacks an "s". Without the check the base's
// default would answer, and this function would never be called.
class Misspelt : public Shape<Misspelt> {
    friend Shape<Misspelt>;
    static constexpr TradeHooks kHooks{TradeHook::WaitsWithoutTimeout};
    bool WaitWithoutTimeout(const PendingReqInfo&) const;
};

// The name is right, but the function isn't const, so it doesn't have the form that the check asks
// for.
class NotConst : public Shape<NotConst> {
    friend Shape<NotConst>;
    static constexpr TradeHooks kHooks{TradeHook::IsReady};
    bool IsReady();
};

// Declares a timeout but has no kHooks list. A declared hook that isn't named must be refused as
// well, even when its value changes nothing.
class TimeoutNotNamed : public Shape<TimeoutNotNamed> {
    friend Shape<TimeoutNotNamed>;
    static constexpr std::int32_t kTimeoutMs = 8000;  // the default's value, still a hook of its own
};

// The timeout is named and declared, but as a 64-bit integer where the accepted form, as in
// AsNamed, is std::int32_t.
class TimeoutOfAnotherType : public Shape<TimeoutOfAnotherType> {
    friend Shape<TimeoutOfAnotherType>;
    static constexpr TradeHooks kHooks{TradeHook::TimeoutMs};
    static constexpr std::int64_t kTimeoutMs = 3000;
};

using CommandReq = TradeProtocol<6005>::Req;

// The matching base for order commands. They name their hooks in a list of their own,
// kOrderCommandHooks, with OrderCommandHook values.
template <class Handler>
using Command = COrderCommandBase<Handler, HKTrade, TradeProtocol<6005>>;

// The command that does everything right, with all three hooks named and declared in the accepted
// form.
class CommandAsNamed : public Command<CommandAsNamed> {
    friend Command<CommandAsNamed>;
    static constexpr OrderCommandHooks kOrderCommandHooks{
        OrderCommandHook::DecideByStatus, OrderCommandHook::SendToHost, OrderCommandHook::HasBadParameters};
    static std::optional<int> DecideByStatus(int, const CommandReq&);
    bool SendToHost(PendingReqInfo&, int&);
    static bool HasBadParameters(const CommandReq&);
};

// Neither names nor declares HasBadParameters. That is a deliberate use of the default and must
// pass, unlike the misspelt case below.
class ParametersLeftToTheDefault : public Command<ParametersLeftToTheDefault> {
    friend Command<ParametersLeftToTheDefault>;
    static constexpr OrderCommandHooks kOrderCommandHooks{OrderCommandHook::DecideByStatus,
                                                          OrderCommandHook::SendToHost};
    static std::optional<int> DecideByStatus(int, const CommandReq&);
    bool SendToHost(PendingReqInfo&, int&);
};

// Names HasBadParameters but declares HasBadParameter, so the list promises a hook that isn't
// there.
class ParametersMisspelt : public Command<ParametersMisspelt> {
    friend Command<ParametersMisspelt>;
    static constexpr OrderCommandHooks kOrderCommandHooks{
        OrderCommandHook::DecideByStatus, OrderCommandHook::SendToHost, OrderCommandHook::HasBadParameters};
    static std::optional<int> DecideByStatus(int, const CommandReq&);
    bool SendToHost(PendingReqInfo&, int&);
    static bool HasBadParameter(const CommandReq&);
};

// A bool would read as a decision every time: false as host result 0.
class StatusDecidedByBool : public Command<StatusDecidedByBool> {
    friend Command<StatusDecidedByBool>;
    static constexpr OrderCommandHooks kOrderCommandHooks{OrderCommandHook::DecideByStatus,
                                                          OrderCommandHook::SendToHost};
    static bool DecideByStatus(int, const CommandReq&);
    bool SendToHost(PendingReqInfo&, int&);
};

// Declares all three hooks in the right form but has no list, so none of them is announced.
class CommandNotNamed : public Command<CommandNotNamed> {
    friend Command<CommandNotNamed>;
    static std::optional<int> DecideByStatus(int, const CommandReq&);
    bool SendToHost(PendingReqInfo&, int&);
    static bool HasBadParameters(const CommandReq&);
};

// The reverse: the list names two hooks and the class declares neither. The check must refuse
// both, whether or not the base has a default to fall back on.
class CommandNamedButAbsent : public Command<CommandNamedButAbsent> {
    friend Command<CommandNamedButAbsent>;
    static constexpr OrderCommandHooks kOrderCommandHooks{OrderCommandHook::SendToHost,
                                                          OrderCommandHook::HasBadParameters};
};

// The check's answer for one hook of one fake, next to the answer it should give.
struct HookCase {
    const char* name;
    bool asNamed;
    bool expected;
};

// The answers are already worked out when the cases are built, so the test only compares two
// booleans. A wrong answer thus shows up as one failed case with a name, and not as a build that
// stops.
class TradeHookCheck : public testing::TestWithParam<HookCase> {};

TEST_P(TradeHookCheck, HookIsJudged) {
    EXPECT_EQ(GetParam().asNamed, GetParam().expected);
}

// A hook passes in two situations: it is both named and declared in the exact form, or it is
// neither named nor declared, as with ReplyTimedOut in AsNamed. Each refused case breaks this in
// one way: a misspelt name, a wrong form or type, a declaration without a name in the list, or a
// name without a declaration. Asking about one hook at a time shows which one is at fault.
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
                 Shape<TimeoutOfAnotherType>::HookAsNamedBy<TradeHook::TimeoutMs>(), false},
        HookCase{"NamedStatusCheckPasses",
                 Command<CommandAsNamed>::HookAsNamedBy<OrderCommandHook::DecideByStatus>(), true},
        HookCase{"NamedHostCallPasses",
                 Command<CommandAsNamed>::HookAsNamedBy<OrderCommandHook::SendToHost>(), true},
        HookCase{"NamedParameterCheckPasses",
                 Command<CommandAsNamed>::HookAsNamedBy<OrderCommandHook::HasBadParameters>(), true},
        HookCase{"ParameterCheckLeftToTheDefaultPasses",
                 Command<ParametersLeftToTheDefault>::HookAsNamedBy<OrderCommandHook::HasBadParameters>(),
                 true},
        HookCase{"MisspeltParameterCheckIsRefused",
                 Command<ParametersMisspelt>::HookAsNamedBy<OrderCommandHook::HasBadParameters>(), false},
        HookCase{"StatusCheckReturningBoolIsRefused",
                 Command<StatusDecidedByBool>::HookAsNamedBy<OrderCommandHook::DecideByStatus>(), false},
        HookCase{"DeclaredHostCallLeftUnnamedIsRefused",
                 Command<CommandNotNamed>::HookAsNamedBy<OrderCommandHook::SendToHost>(), false},
        HookCase{"DeclaredParameterCheckLeftUnnamedIsRefused",
                 Command<CommandNotNamed>::HookAsNamedBy<OrderCommandHook::HasBadParameters>(), false},
        HookCase{"NamedHostCallNotDeclaredIsRefused",
                 Command<CommandNamedButAbsent>::HookAsNamedBy<OrderCommandHook::SendToHost>(), false},
        HookCase{"NamedParameterCheckLeftToTheDefaultIsRefused",
                 Command<CommandNamedButAbsent>::HookAsNamedBy<OrderCommandHook::HasBadParameters>(), false}),
    [](const testing::TestParamInfo<HookCase>& info) { return std::string(info.param.name); });

}  // namespace
