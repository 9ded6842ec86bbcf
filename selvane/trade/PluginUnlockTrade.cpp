/*
 * An unlock either ends at once, when the connection is already unlocked or no password text was
 * given, or waits for the host. A waiting request is found again by the cookie the host call fills
 * in. That cookie is also registered with the connection's socket, so the registry can tie the
 * host's answer to it.
 */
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
    std::unique_ptr<WaitingReq> waiting = AcceptRequest(protocol, request, socket);
    if (waiting == nullptr) return;
    const UnlockTradeSecretReq& req = waiting->req;
    if (Manage_SecurityNum::GetInstance()->IsSocketUnlocked(socket)) {
        UnlockTrade_Ret ret = ReplyTo(req);
        ret.Cookie = req.Cookie;
        ret.SvrResult = 0;
        SendReply(socket, ret);
        return;
    }
    Unlock(std::move(waiting));
}

void CPluginUnlockTrade::Unlock(std::unique_ptr<WaitingReq> owned) {
    UnlockTradeSecretReq& req = owned->req;
    // The texts are copied before the request's own are wiped, because the request stays queued
    // until the host answers. The copies must outlive the host call below, which takes pointers
    // into them.
    const CSecretWide password(req.Password);
    const CSecretWide digest(req.PasswordMD5);
    WipeSecret(req.Password);
    WipeSecret(req.PasswordMD5);
    // Either text alone is enough; with neither, nothing is queued and the host is not asked.
    if (password.empty() && digest.empty()) {
        ReplyRecord(*owned, kTradeErrBadParameters, errtext::kBadParameters);
        return;
    }
    // Ownership moves to the queue, so this pointer must not be used after Drop.
    WaitingReq* waiting = Queue(std::move(owned));
    const HostAsk asked = AskHostFor(*waiting, [&] {
        return m_pTrade->UnlockTrade(&waiting->hostCookie, password.c_str(), digest.c_str());
    });
    if (asked == HostAsk::Refused) {
        ReplyRecord(*waiting, kTradeErrRefused, errtext::kSendFailed);
        Drop(waiting);
    } else if (asked == HostAsk::Accepted) {
        Manage_SecurityNum::GetInstance()->AddUnlockCookie(waiting->hostCookie, waiting->socket);
    }
}

void CPluginUnlockTrade::OnUnlockTradeResult(int cookie, int result, INT64 err) {
    const WaitingReq* waiting = FindAnswered(cookie);
    // A cookie that matches no waiting request is ignored.
    if (waiting == nullptr) return;
    UnlockTrade_Ret ret = AnswerTo(*waiting, err, result);
    ret.Cookie = waiting->req.Cookie;
    ret.SvrResult = result;
    Finish(waiting, ret);
}

void CPluginUnlockTrade::FillErrorBody(const UnlockTradeSecretReq& req, UnlockTrade_Ret& ret) const {
    ret.Cookie = req.Cookie;
    // Must differ from 0, which the already-unlocked reply carries as success.
    ret.SvrResult = kUnlockFailed;
}

void CPluginUnlockTrade::FillRecordBody(const WaitingReq& waiting, UnlockTrade_Ret& ret) const {
    FillErrorBody(waiting.req, ret);
}
