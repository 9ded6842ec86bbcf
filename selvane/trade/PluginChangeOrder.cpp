#include "selvane/trade/PluginChangeOrder.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::array kUnchangeableStatus = {0, 5, 6, 7};
constexpr int kNotAllowed = 10;  // host result "当前请求不允许"

}  // namespace

template <class Derived, class Market, int kChangeProtocol>
std::optional<int> CChangeOrderBase<Derived, Market, kChangeProtocol>::DecideByStatus(
    int status, const ChangeOrder_Req&) {
    if (std::find(kUnchangeableStatus.begin(), kUnchangeableStatus.end(), status) !=
        kUnchangeableStatus.end())
        return kNotAllowed;
    return std::nullopt;
}

template <class Derived, class Market, int kChangeProtocol>
bool CChangeOrderBase<Derived, Market, kChangeProtocol>::SendToHost(PendingReqInfo& record, int& err) {
    const ChangeOrder_Req& req = record.req;
    return Market::ChangeOrder(this->m_pTrade, req.EnvType, &record.hostCookie, req.OrderID, req.Price,
                               req.Qty, &err);
}

template class CChangeOrderBase<CPluginChangeOrder_HK, HKTrade, 6005>;
template class CChangeOrderBase<CPluginChangeOrder_US, USTrade, 7005>;

void CPluginChangeOrder_HK::OnChangeOrderResult(int env, int cookie, int svrResult, INT64,
                                                HKTrade::HostErr err) {
    OnHostAnswer(env, cookie, svrResult, HKTrade::WidenErr(err));
}

void CPluginChangeOrder_US::OnChangeOrderResult(int cookie, int svrResult, INT64, INT64 err) {
    OnHostAnswer(HOST_ENV_REAL, cookie, svrResult, err);
}
