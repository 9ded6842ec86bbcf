#pragma once
// What change order (6005, 7005) and set order status (6004, 7004) share: the order named by its server
// id or by a local id that is converted first, the answer at once when the order's current status already
// decides the request, and otherwise the instruction to the host. A request that waits for its conversion
// has not gone to the host yet; only such requests are sent when the conversion ends, so that no
// instruction reaches the host twice. Window thread.
#include <json/value.h>

#include <cstddef>
#include <optional>
#include <type_traits>
#include <vector>

#include "selvane/service/HandlerHooks.h"
#include "selvane/trade/DelayOrderIDCvt.h"
#include "selvane/trade/TradeMarket.h"
#include "selvane/trade/TradeReqHandler.h"

struct OrderCommandFlags {
    bool notSent = true;  // cleared just before the host call
};

// The hooks of this shape (see the list below), for a handler's kOrderCommandHooks.
enum class OrderCommandHook {
    DecideByStatus,
    SendToHost,
    HasBadParameters,
};
// HasBadParameters is the last hook.
inline constexpr std::size_t kOrderCommandHookCount =
    static_cast<std::size_t>(OrderCommandHook::HasBadParameters) + 1;
using OrderCommandHooks = HookSet<OrderCommandHook>;

// Derived provides
//   static std::optional<int> DecideByStatus(int status, const Req&);  // host-result code or nothing
//   bool SendToHost(PendingReqInfo&, int& err);                        // accepted
// and may hide
//   static bool HasBadParameters(const Req&);                          // default: false
// It names them in `static constexpr OrderCommandHooks kOrderCommandHooks`, which this shape checks at
// compile time beside the kHooks of CTradeReqHandler (selvane/service/HandlerHooks.h).
template <class Derived, class Market, class Row>
class COrderCommandBase : public CTradeReqHandler<Derived, Market, Row, OrderCommandFlags>,
                          public IOrderIDCvtNotify<Market> {
    using Base = CTradeReqHandler<Derived, Market, Row, OrderCommandFlags>;
    friend Base;

public:
    using Req = typename Row::Req;
    using Ret = typename Row::Ret;
    using typename Base::PendingReqInfo;
    using typename Base::Trade;

    ~COrderCommandBase() override {
        RequireHooksAsNamed<COrderCommandBase, OrderCommandHook, kOrderCommandHookCount>();
    }

    bool Init(CTradeServerBase<Market>* server, Trade* trade);
    void UnInit();
    void SetTradeReqData(int protocol, const Json::Value& request, SOCKET socket);
    // The host's answer; env is the callback's EnvType (0 for the US host).
    void OnHostAnswer(int env, int cookie, int svrResult, INT64 err);
    void OnOrderIDCvt(int result, int env, INT64 localId, INT64 orderId) override;

    // Whether the hook is as Derived::kOrderCommandHooks names it: a named hook Derived's own, of exactly
    // the form this shape calls; any other the default here (or absent, where there is none).
    template <OrderCommandHook kHook>
    static consteval bool HookAsNamedBy() {
        using D = Derived;
        using Command = COrderCommandBase;
        const bool named = D::kOrderCommandHooks.Has(kHook);
        if constexpr (kHook == OrderCommandHook::DecideByStatus) {
            return HookAsNamed(
                named, !requires { &D::DecideByStatus; },
                requires { static_cast<std::optional<int> (*)(int, const Req&)>(&D::DecideByStatus); });
        } else if constexpr (kHook == OrderCommandHook::SendToHost) {
            return HookAsNamed(
                named, !requires { &D::SendToHost; },
                requires { static_cast<bool (D::*)(PendingReqInfo&, int&)>(&D::SendToHost); });
        } else {
            static_assert(kHook == OrderCommandHook::HasBadParameters);
            // A static hook has the default's type, so only its address tells the two apart.
            return HookAsNamed(
                named,
                requires {
                    requires std::is_same_v<HookAddress<&D::HasBadParameters>,
                                            HookAddress<&Command::HasBadParameters>>;
                },
                requires { static_cast<bool (*)(const Req&)>(&D::HasBadParameters); });
        }
    }

protected:
    static constexpr TradeHooks kHooks{TradeHook::FillErrorBody, TradeHook::FillRecordBody};
    static constexpr OrderCommandHooks kOrderCommandHooks{};

    static bool HasBadParameters(const Req&) { return false; }
    void FillErrorBody(const Req& req, Ret& ret) const;
    void FillRecordBody(const PendingReqInfo& record, Ret& ret) const;

private:
    // resumed: the record waited for its conversion, which has ended.
    void ProcessReq(PendingReqInfo* record, bool resumed);
    std::optional<int> CheckOrderState(const Req& req);

    CDelayOrderIDCvt<Market> m_orderIdCvt;
};
