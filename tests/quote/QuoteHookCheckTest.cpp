// The compile-time check of quote handler hooks: each fake handler below would compile without the check,
// the shape's default silently running in place of the hook meant; the check must refuse it.
#include <gtest/gtest.h>

#include "selvane/codecs/quote/ProtoBasicPrice.h"
#include "selvane/codecs/quote/ProtoExRightInfo.h"
#include "selvane/quote/QuoteHostRead.h"
#include "selvane/quote/QuoteReqHandler.h"

namespace {

// Row 1001 and its codec serve the fakes of the first shape, so they differ in their hook lists
// and declarations alone. The hooks have no bodies and no fake is constructed: the check looks at
// declarations, so there is nothing to link.
struct FakeTraits : QuoteShapeTraits, RequestRow<1001, CProtoBasicPrice> {
    using Cached = BasicPrice_Ret;
    static constexpr const char* kName = "Fake";
    static constexpr int kStockSubType = 1;
};

template <class Handler>
using Shape = CQuoteReqHandler<Handler, FakeTraits>;

// The form the refused fakes are measured against: each hook in kHooks is declared with the right
// name, parameters, constness and static. OnTimedOut is neither listed nor declared, and that
// passes too, since the shape's default is then what is meant.
class AsNamed : public Shape<AsNamed> {
    // The list and the hooks are private, so the shape can look at them only as a friend; each
    // fake repeats this for its own shape.
    friend Shape<AsNamed>;
    static constexpr QuoteHooks kHooks{QuoteHook::ReadOnUpdate, QuoteHook::ReadForPass, QuoteHook::SameReply};
    bool ReadOnUpdate(const Key&, INT64);
    bool ReadForPass(const Key&, const Pending&);
    // Has to be static: MemberWhereStaticIsCalled differs from this declaration by that one word
    // and is refused.
    static bool SameReply(const Req&, const Req&);
};

class Misspelt : public Shape<Misspelt> {
    friend Shape<Misspelt>;
    static constexpr QuoteHooks kHooks{QuoteHook::ReadForPass};
    // One letter short of the name in kHooks. To C++ it is one more private member that nobody
    // calls; only the list tells that a hook was meant. ReadForPass is named, no such declaration
    // is found, and the result is false.
    bool ReadForPas(const Key&, const Pending&);
};

class Mistyped : public Shape<Mistyped> {
    friend Shape<Mistyped>;
    static constexpr QuoteHooks kHooks{QuoteHook::ReadForPass};
    // The record lacks the const it has in AsNamed. A caller holding a mutable Pending could still
    // call this, so the signature itself has to be compared.
    bool ReadForPass(const Key&, Pending&);
};

class ConstWhereTheShapeCallsNone : public Shape<ConstWhereTheShapeCallsNone> {
    friend Shape<ConstWhereTheShapeCallsNone>;
    static constexpr QuoteHooks kHooks{QuoteHook::ReadForPass};
    // A const member can be called on a mutable handler just as well, yet it is refused: the check
    // asks for the exact form, not merely for a call that compiles.
    bool ReadForPass(const Key&, const Pending&) const;
};

// The converse of Misspelt: both declarations have the right form, but no kHooks names them.
// Refusing these as well keeps a handler's list complete.
class NotNamed : public Shape<NotNamed> {
    friend Shape<NotNamed>;
    bool ReadForPass(const Key&, const Pending&);
    bool ReadOnUpdate(const Key&, INT64);
};

class NamedButAbsent : public Shape<NamedButAbsent> {
    friend Shape<NamedButAbsent>;
    // One hook without a default and one with it, neither declared. Naming a hook promises a
    // declaration, so the default of OnTimedOut does not save it.
    static constexpr QuoteHooks kHooks{QuoteHook::ReadOnUpdate, QuoteHook::OnTimedOut};
};

class MemberWhereStaticIsCalled : public Shape<MemberWhereStaticIsCalled> {
    friend Shape<MemberWhereStaticIsCalled>;
    static constexpr QuoteHooks kHooks{QuoteHook::SameReply};
    bool SameReply(const Req&, const Req&);
};

struct FakeHostReadTraits : HostReadTraits<1025, CProtoExRightInfo> {
    static constexpr const char* kName = "FakeHostRead";
};

// A second shape with its own enum and its own list, kHostReadHooks, so the rules have to be shown
// again for its HookAsNamedBy.
template <class Handler>
using HostRead = CQuoteHostReadHandler<Handler, FakeHostReadTraits>;

class HostReadAsNamed : public HostRead<HostReadAsNamed> {
    friend HostRead<HostReadAsNamed>;
    static constexpr HostReadHooks kHostReadHooks{HostReadHook::ReadHost, HostReadHook::OnStockFound,
                                                  HostReadHook::SendAnswer};
    Answer ReadHost(const Pending&);
    void OnStockFound(INT64, const QuoteStockItem&);
    void SendAnswer(const Pending&, Ret&);
};

// SendAnswer is missing from both the list and the class, which passes; HostReadNamedButAbsent
// names it without declaring it, which does not.
class HostReadOnly : public HostRead<HostReadOnly> {
    friend HostRead<HostReadOnly>;
    static constexpr HostReadHooks kHostReadHooks{HostReadHook::ReadHost};
    Answer ReadHost(const Pending&);
};

class AnswerMisspelt : public HostRead<AnswerMisspelt> {
    friend HostRead<AnswerMisspelt>;
    static constexpr HostReadHooks kHostReadHooks{HostReadHook::ReadHost, HostReadHook::SendAnswer};
    Answer ReadHost(const Pending&);
    void SendAnswr(const Pending&, Ret&);
};

// Called with the stock id, an int would cut it short.
class StockIdCutShort : public HostRead<StockIdCutShort> {
    friend HostRead<StockIdCutShort>;
    static constexpr HostReadHooks kHostReadHooks{HostReadHook::ReadHost, HostReadHook::OnStockFound};
    Answer ReadHost(const Pending&);
    // INT64 converts to int silently, so the call would compile: with a 32-bit int, id 4294967297
    // would arrive as 1.
    void OnStockFound(int, const QuoteStockItem&);
};

class HostReadNotNamed : public HostRead<HostReadNotNamed> {
    friend HostRead<HostReadNotNamed>;
    Answer ReadHost(const Pending&);
    void SendAnswer(const Pending&, Ret&);
};

class HostReadNamedButAbsent : public HostRead<HostReadNamedButAbsent> {
    friend HostRead<HostReadNamedButAbsent>;
    static constexpr HostReadHooks kHostReadHooks{HostReadHook::ReadHost, HostReadHook::SendAnswer};
};

class ConstHostRead : public HostRead<ConstHostRead> {
    friend HostRead<ConstHostRead>;
    static constexpr HostReadHooks kHostReadHooks{HostReadHook::ReadHost};
    Answer ReadHost(const Pending&) const;
};

struct HookCase {
    const char* name;
    bool asNamed;
    bool expected;
};

class QuoteHookCheck : public testing::TestWithParam<HookCase> {};

// The check yields a bool here instead of stopping the build, which lets refused fakes live in a
// program that compiles.
TEST_P(QuoteHookCheck, HookIsJudged) {
    EXPECT_EQ(GetParam().asNamed, GetParam().expected);
}

// A case asks about one hook of one fake, so a fake with several hooks comes up several times. The
// name becomes the test's suffix, as in Fakes/QuoteHookCheck.HookIsJudged/ConstHookIsRefused;
// googletest needs it unique and free of spaces and punctuation.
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
                 Shape<MemberWhereStaticIsCalled>::HookAsNamedBy<QuoteHook::SameReply>(), false},
        HookCase{"NamedHostReadPasses", HostRead<HostReadAsNamed>::HookAsNamedBy<HostReadHook::ReadHost>(),
                 true},
        HookCase{"NamedStockHookPasses",
                 HostRead<HostReadAsNamed>::HookAsNamedBy<HostReadHook::OnStockFound>(), true},
        HookCase{"NamedAnswerHookPasses",
                 HostRead<HostReadAsNamed>::HookAsNamedBy<HostReadHook::SendAnswer>(), true},
        HookCase{"AnswerHookLeftToTheDefaultPasses",
                 HostRead<HostReadOnly>::HookAsNamedBy<HostReadHook::SendAnswer>(), true},
        HookCase{"MisspeltAnswerHookIsRefused",
                 HostRead<AnswerMisspelt>::HookAsNamedBy<HostReadHook::SendAnswer>(), false},
        HookCase{"StockHookTakingAnIntIdIsRefused",
                 HostRead<StockIdCutShort>::HookAsNamedBy<HostReadHook::OnStockFound>(), false},
        HookCase{"DeclaredHostReadLeftUnnamedIsRefused",
                 HostRead<HostReadNotNamed>::HookAsNamedBy<HostReadHook::ReadHost>(), false},
        HookCase{"DeclaredAnswerHookLeftUnnamedIsRefused",
                 HostRead<HostReadNotNamed>::HookAsNamedBy<HostReadHook::SendAnswer>(), false},
        HookCase{"NamedHostReadNotDeclaredIsRefused",
                 HostRead<HostReadNamedButAbsent>::HookAsNamedBy<HostReadHook::ReadHost>(), false},
        HookCase{"NamedAnswerHookLeftToTheDefaultIsRefused",
                 HostRead<HostReadNamedButAbsent>::HookAsNamedBy<HostReadHook::SendAnswer>(), false},
        HookCase{"ConstHostReadIsRefused", HostRead<ConstHostRead>::HookAsNamedBy<HostReadHook::ReadHost>(),
                 false}),
    [](const testing::TestParamInfo<HookCase>& info) { return std::string(info.param.name); });

}  // namespace
