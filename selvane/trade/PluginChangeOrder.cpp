/*
 * Supplies the change order steps: the decision by status, the host call, and the two market
 * callbacks, which bring their different arguments into the one form OnHostAnswer takes.
 */
#include "selvane/trade/PluginChangeOrder.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::array kUnchangeableStatus = {0, 5, 6, 7};
constexpr int kNotAllowed = 10;  // host result "当前请求不允许"

}  // namespace

template <class Market, class Row>
std::optional<int> CChangeOrderBase<Market, Row>::DecideByStatus(int status, const ChangeOrder_Req&) const {
    // Status 5, for example, is in the list and gives 10, so the host is not called; status 1 is
    // not, and the empty result lets the request go on to the host.
    if (std::find(kUnchangeableStatus.begin(), kUnchangeableStatus.end(), status) !=
        kUnchangeableStatus.end())
        return kNotAllowed;
    return std::nullopt;
}

template <class Market, class Row>
bool CChangeOrderBase<Market, Row>::SendToHost(WaitingReq& waiting, int& err) {
    const ChangeOrder_Req& req = waiting.req;
    return Market::ChangeOrder(this->m_pTrade, req.EnvType, &waiting.hostCookie, req.OrderID, req.Price,
                               req.Qty, &err);
}

template class CChangeOrderBase<HKTrade, RequestRow<6005, CProtoChangeOrder>>;
template class CChangeOrderBase<USTrade, RequestRow<7005, CProtoChangeOrder>>;

void CPluginChangeOrder_HK::OnChangeOrderResult(int env, int cookie, int svrResult, INT64,
                                                HKTrade::HostErr err) {
    // The HK error is widened to INT64 to fit the shared handler. The order id is left unnamed,
    // since the reply takes it from the waiting request.
    OnHostAnswer(env, cookie, svrResult, HKTrade::WidenErr(err));
}

void CPluginChangeOrder_US::OnChangeOrderResult(int cookie, int svrResult, INT64, INT64 err) {
    // The US callback carries no environment, so the real one is passed.
    OnHostAnswer(HOST_ENV_REAL, cookie, svrResult, err);
}
