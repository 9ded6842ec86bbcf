#pragma once
// The trade unlock (6006): hands the password or its digest to the host's HK trading service, which checks
// it; a connection the host accepts is unlocked for both markets until it closes. The handler's password
// texts are wiped once the host call has taken them (the request's line and tree are the module's to wipe).
// Window thread.
#include <json/value.h>

#include "selvane/codecs/trade/ProtoUnlockTrade.h"
#include "selvane/trade/TradeMarket.h"
#include "selvane/trade/TradeReqHandler.h"

// The unlock request as the handler keeps it: whatever way it goes, its password texts go wiped.
struct UnlockTradeSecretReq : UnlockTrade_Req {
    UnlockTradeSecretReq() = default;
    UnlockTradeSecretReq(const UnlockTradeSecretReq&) = delete;
    UnlockTradeSecretReq& operator=(const UnlockTradeSecretReq&) = delete;
    ~UnlockTradeSecretReq();
};

class CPluginUnlockTrade
    : public CTradeReqHandler<CPluginUnlockTrade, HKTrade, RequestRow<6006, CProtoUnlockTrade>, NoReqFlags,
                              UnlockTradeSecretReq> {
public:
    void SetTradeReqData(int protocol, const Json::Value& request, SOCKET socket);
    // From the HK server once the registry has taken the answer.
    void OnUnlockTradeResult(int cookie, int result, INT64 err);

private:
    friend CTradeReqHandler;
    static constexpr TradeHooks kHooks{TradeHook::NeedsUnlock, TradeHook::FillErrorBody,
                                       TradeHook::FillRecordBody};

    // The unlock itself needs no unlock.
    bool NeedsUnlock(const UnlockTradeSecretReq&) const { return false; }
    void FillErrorBody(const UnlockTradeSecretReq& req, UnlockTrade_Ret& ret) const;
    void FillRecordBody(const PendingReqInfo& record, UnlockTrade_Ret& ret) const;
    void Unlock(std::unique_ptr<PendingReqInfo> record);
};
