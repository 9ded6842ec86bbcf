// The compile-time check of quote handler hooks: each fake handler below would compile without the check,
// the shape's default silently running in place of the hook meant; the check must refuse it.
#include <gtest/gtest.h>

#include "selvane/codecs/quote/ProtoBasicPrice.h"
#include "selvane/quote/QuoteReqHandler.h"

namespace {

struct FakeTraits : QuoteShapeTraits, RequestRow<1001, CProtoBasicPrice> {
    using Cached = BasicPrice_Ret;
    static constexpr const char* kName = "Fake";
    static constexpr int kStockSubType = 1;
};

template <class Handler>
using Shape = CQuoteReqHandler<Handler, FakeTraits>;

class AsNamed : public Shape<AsNamed> {
    friend Shape<AsNamed>;
    static constexpr QuoteHooks kHooks{QuoteHook::ReadOnUpdate, QuoteHook::ReadForPass, QuoteHook::SameReply};
    bool ReadOnUpdate(const Key&, INT64);
    bool ReadForPass(const Key&, const Pending&);
    static bool SameReply(const Req&, const Req&);
};

class Misspelt : public Shape<Misspelt> {
    friend Shape<Misspelt>;
    static constexpr QuoteHooks kHooks{QuoteHook::ReadForPass};
    bool ReadForPas(const Key&, const Pending&);
};

class Mistyped : public Shape<Mistyped> {
    friend Shape<Mistyped>;
    static constexpr QuoteHooks kHooks{QuoteHook::ReadForPass};
    bool ReadForPass(const Key&, Pending&);
};

class ConstWhereTheShapeCallsNone : public Shape<ConstWhereTheShapeCallsNone> {
    friend Shape<ConstWhereTheShapeCallsNone>;
    static constexpr QuoteHooks kHooks{QuoteHook::ReadForPass};
    bool ReadForPass(const Key&, const Pending&) const;
};

class NotNamed : public Shape<NotNamed> {
    friend Shape<NotNamed>;
    bool ReadForPass(const Key&, const Pending&);
    bool ReadOnUpdate(const Key&, INT64);
};

class NamedButAbsent : public Shape<NamedButAbsent> {
    friend Shape<NamedButAbsent>;
    static constexpr QuoteHooks kHooks{QuoteHook::ReadOnUpdate, QuoteHook::OnTimedOut};
};

class MemberWhereStaticIsCalled : public Shape<MemberWhereStaticIsCalled> {
    friend Shape<MemberWhereStaticIsCalled>;
    static constexpr QuoteHooks kHooks{QuoteHook::SameReply};
    bool SameReply(const Req&, const Req&);
};

struct HookCase {
    const char* name;
    bool asNamed;
    bool expected;
};

class QuoteHookCheck : public testing::TestWithParam<HookCase> {};

TEST_P(QuoteHookCheck, HookIsJudged) {
    EXPECT_EQ(GetParam().asNamed, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Fakes, QuoteHookCheck,
    testing::Values(
        HookCase{"NamedHookOfTheExactFormPasses", Shape<AsNamed>::HookAsNamedBy<QuoteHook::ReadForPass>(),
                 true},
        HookCase{"NamedHookWithoutDefaultPasses", Shape<AsNamed>::HookAsNamedBy<QuoteHook::ReadOnUpdate>(),
                 true},
        HookCase{"NamedStaticHookPasses", Shape<AsNamed>::HookAsNamedBy<QuoteHook::SameReply>(), true},
        HookCase{"HookNeitherNamedNorDeclaredPasses", Shape<AsNamed>::HookAsNamedBy<QuoteHook::OnTimedOut>(),
                 true},
        HookCase{"MisspeltHookIsRefused", Shape<Misspelt>::HookAsNamedBy<QuoteHook::ReadForPass>(), false},
        HookCase{"HookTakingAMutableRecordIsRefused",
                 Shape<Mistyped>::HookAsNamedBy<QuoteHook::ReadForPass>(), false},
        HookCase{"ConstHookIsRefused",
                 Shape<ConstWhereTheShapeCallsNone>::HookAsNamedBy<QuoteHook::ReadForPass>(), false},
        HookCase{"DeclaredHookLeftUnnamedIsRefused", Shape<NotNamed>::HookAsNamedBy<QuoteHook::ReadForPass>(),
                 false},
        HookCase{"DeclaredHookWithoutDefaultLeftUnnamedIsRefused",
                 Shape<NotNamed>::HookAsNamedBy<QuoteHook::ReadOnUpdate>(), false},
        HookCase{"NamedHookWithoutDefaultNotDeclaredIsRefused",
                 Shape<NamedButAbsent>::HookAsNamedBy<QuoteHook::ReadOnUpdate>(), false},
        HookCase{"NamedHookLeftToTheDefaultIsRefused",
                 Shape<NamedButAbsent>::HookAsNamedBy<QuoteHook::OnTimedOut>(), false},
        HookCase{"MemberHookWhereAStaticIsCalledIsRefused",
                 Shape<MemberWhereStaticIsCalled>::HookAsNamedBy<QuoteHook::SameReply>(), false}),
    [](const testing::TestParamInfo<HookCase>& info) { return std::string(info.param.name); });

}  // namespace
