#pragma once
// The header-only error replies of both services (the request's Version 1, its protocol, ErrCode, ErrDesc,
// no "RetData"), and the error texts they carry. Clients match these texts byte for byte. Any thread.
#include <string>
#include <string_view>

#include "platform/WinTypes.h"

namespace errtext {

inline constexpr std::string_view kProtocolCommand = "协议命令号错误";  // 403: outside every served range
inline constexpr std::string_view kProtocolNumber = "协议号错误！";     // 404: no handler for the number
inline constexpr std::string_view kBadParameters = "参数错误！";
inline constexpr std::string_view kStockNotFound = "找不到股票！";
inline constexpr std::string_view kStockNotSubscribed = "股票未订阅！";
inline constexpr std::string_view kProtocolTimeout = "协议超时";
inline constexpr std::string_view kRequestTimeout = "请求超时！";
inline constexpr std::string_view kSendFailed = "发送失败";
inline constexpr std::string_view kSendRequestFailed = "发送请求失败!";
inline constexpr std::string_view kUnlockAgain = "请重新解锁！";
inline constexpr std::string_view kPullFailed = "拉取数据失败！";  // also a plate fetch refused at the call
inline constexpr std::string_view kFetchFailed = "拉取数据失败";   // a plate fetch the host failed later
inline constexpr std::string_view kPlatesetNotFound = "找不到对应的板块集合！";
inline constexpr std::string_view kPlateNotFound = "找不到板块！";
inline constexpr std::string_view kAccountInfoFailed = "获取信息失败!";
inline constexpr std::string_view kRequestFailed = "请求失败！";
inline constexpr std::string_view kUnknownRequestError = "请求遇到未知错误";
inline constexpr std::string_view kDataReadFailed = "数据读取失败！";
inline constexpr std::string_view kSubscriptionLimit = "已达到订阅上限！";
inline constexpr std::string_view kUnsubscribeTooEarly = "股票不满足反订阅时间要求！";
inline constexpr std::string_view kBadPushType = "股票推送类型错误！";
inline constexpr std::string_view kNoLocalIdInSimulation = "参数错误，仿真交易不支持LocalID!";
inline constexpr std::string_view kUnknownOrder = "未知订单！";
inline constexpr std::string_view kNoLocalData = "本地无数据！";
inline constexpr std::string_view kUnknownError = "未知错误！";
inline constexpr std::string_view kNoTimePoint = "无时间点!";
inline constexpr std::string_view kTooManyTimePoints = "时间点过多!";
inline constexpr std::string_view kMaxKLNumBelowTimePoints = "数据最多返回限制不可小于时间点个数!";
inline constexpr std::string_view kStocksNotFound = "找不到股票：";  // followed by each code and ","

}  // namespace errtext

// out = the text of the 404 reply to a number no handler of its range serves; returns out.
std::string& UnknownProtocolDesc(std::string& out);

// The reply's text with its "\r\n\r\n" ending; empty only if writing the JSON failed.
std::string MakeHeaderOnlyReply(int protocol, INT64 errCode, std::string_view errDesc);
