/*
 * Changes the status of an order through the host, or settles the request from the order's current
 * status alone. DecideByStatus looks the pair of wanted and current status up in a small table;
 * SendToHost passes the change on with the record's cookie, and both markets' answers meet again
 * in OnHostAnswer.
 */
#include "selvane/trade/PluginSetOrderStatus.h"

namespace {

constexpr int kSuccess = 0;      // host result "Success!"
constexpr int kNotAllowed = 10;  // host result "当前请求不允许"

// One pair that needs no host call: the requested SetOrderStatus, the order's status now, and the
// result to give.
struct StatusRule {
    int wanted;
    int current;
    int result;
};

// For example, wanted 0 gives 10 while the order is at 0, but 0 once it is at 6 or 7. No pair
// occurs twice, so the order of the rows does not matter.
constexpr StatusRule kStatusRules[] = {
    {0, 0, kNotAllowed}, {0, 6, kSuccess}, {0, 7, kSuccess},
    {1, 4, kSuccess},    {2, 3, kSuccess}, {3, 7, kSuccess},
};

}  // namespace

template <class Market, class Row>
std::optional<int> CSetOrderStatusBase<Market, Row>::DecideByStatus(int status,
                                                                    const SetOrderStatus_Req& req) const {
    if (!Market::SetsOrderStatus(req.SetOrderStatus)) return std::nullopt;
    // A pair without a row, such as wanted 1 at status 6, gives nullopt: the table has no verdict.
    for (const StatusRule& rule : kStatusRules)
        if (rule.wanted == req.SetOrderStatus && rule.current == status) return rule.result;
    return std::nullopt;
}

template <class Market, class Row>
bool CSetOrderStatusBase<Market, Row>::SendToHost(WaitingReq& waiting, int& err) {
    const SetOrderStatus_Req& req = waiting.req;
    return Market::SetOrderStatus(this->m_pTrade, req.EnvType, &waiting.hostCookie, req.OrderID,
                                  req.SetOrderStatus, &err);
}

template class CSetOrderStatusBase<HKTrade, RequestRow<6004, CProtoSetOrderStatus>>;
template class CSetOrderStatusBase<USTrade, RequestRow<7004, CProtoSetOrderStatus>>;

void CPluginSetOrderStatus_HK::OnSetOrderStatusResult(int env, int cookie, int svrResult, INT64,
                                                      HKTrade::HostErr err) {
    OnHostAnswer(env, cookie, svrResult, HKTrade::WidenErr(err));
}

void CPluginSetOrderStatus_US::OnSetOrderStatusResult(int cookie, int svrResult, INT64, INT64 err) {
    // The US callback names no environment, so the real one is filled in.
    OnHostAnswer(HOST_ENV_REAL, cookie, svrResult, err);
}
