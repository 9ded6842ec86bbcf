#include "selvane/trade/PluginUnlockTrade.h"

#include "selvane/service/SecretText.h"

namespace {

constexpr int kUnlockFailed = -1;

}  // namespace

UnlockTradeSecretReq::~UnlockTradeSecretReq() {
    WipeSecret(Password);
    WipeSecret(PasswordMD5);
}

void CPluginUnlockTrade::SetTradeReqData(int protocol, const Json::Value& request, SOCKET socket) {
    std::unique_ptr<PendingReqInfo> record = AcceptRequest(protocol, request, socket);
    if (record == nullptr) return;
    const UnlockTradeSecretReq& req = record->req;
    if (Manage_SecurityNum::GetInstance()->IsSocketUnlocked(socket)) {
        UnlockTrade_Ret ret = ReplyTo(req);
        ret.Cookie = req.Cookie;
        ret.SvrResult = 0;
        SendReply(socket, ret);
        return;
    }
    Unlock(std::move(record));
}

void CPluginUnlockTrade::Unlock(std::unique_ptr<PendingReqInfo> owned) {
    UnlockTradeSecretReq& req = owned->req;
    const CSecretWide password(req.Password);
    const CSecretWide digest(req.PasswordMD5);
    WipeSecret(req.Password);
    WipeSecret(req.PasswordMD5);
    if (password.empty() && digest.empty()) {
        ReplyRecord(*owned, kTradeErrBadParameters, errtext::kBadParameters);
        return;
    }
    PendingReqInfo* record = Queue(std::move(owned));
    const HostAsk asked = AskHostFor(*record, [&] {
        return m_pTrade->UnlockTrade(&record->hostCookie, password.c_str(), digest.c_str());
    });
    if (asked == HostAsk::Refused) {
        ReplyRecord(*record, kTradeErrRefused, errtext::kSendFailed);
        Drop(record);
    } else if (asked == HostAsk::Accepted) {
        Manage_SecurityNum::GetInstance()->AddUnlockCookie(record->hostCookie, record->socket);
    }
}

void CPluginUnlockTrade::OnUnlockTradeResult(int cookie, int result, INT64 err) {
    const PendingReqInfo* record = FindAnswered(cookie);
    if (record == nullptr) return;
    UnlockTrade_Ret ret = AnswerTo(*record, err, result);
    ret.Cookie = record->req.Cookie;
    ret.SvrResult = result;
    Finish(record, ret);
}

void CPluginUnlockTrade::FillErrorBody(const UnlockTradeSecretReq& req, UnlockTrade_Ret& ret) const {
    ret.Cookie = req.Cookie;
    ret.SvrResult = kUnlockFailed;
}

void CPluginUnlockTrade::FillRecordBody(const PendingReqInfo& record, UnlockTrade_Ret& ret) const {
    FillErrorBody(record.req, ret);
}
