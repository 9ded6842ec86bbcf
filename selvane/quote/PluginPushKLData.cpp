#include "selvane/quote/PluginPushKLData.h"

#include <utility>

#include "selvane/codecs/quote/ProtoPushKLData.h"
#include "selvane/quote/HostItems.h"
#include "selvane/quote/PluginQuoteServer.h"
#include "selvane/quote/QuoteSubTypes.h"

namespace {

constexpr int kNoKLType = 0;  // what a kind that is no K-line kind asks the host about
constexpr std::int32_t kRehabNone = 0;

int PushKLType(int stockSubType) {
    int klType = kNoKLType;
    if (IsKLineSubType(stockSubType)) SubTypeToKLType(stockSubType - STOCK_SUB_KL_FIRST, klType);
    return klType;
}

}  // namespace

void CPluginPushKLData::Init(CPluginQuoteServer* owner, IHostQuoteData* quoteData) {
    if (Owner() != nullptr) return;
    CQuotePushSender::Init(owner, quoteData);
    CreateRePullWindows();
}

// A kind outside the K-line kinds remembers nothing, so each of its pushes starts from time 0. The host's
// data is marked read whenever it was ready, also when the read failed.
void CPluginPushKLData::SendPushData(INT64 stockId, SOCKET socket, int stockSubType) {
    if (!IsInitialised()) return;
    const int klType = PushKLType(stockSubType);
    if (QuoteData()->IsKLDataReady(stockId, klType) == 0) {
        QueueRePull({stockId, klType});
        return;
    }
    std::uint32_t* remembered = KLineTimeOf(m_pushed.Lookup(socket, stockId), stockSubType);
    std::uint32_t last = remembered != nullptr ? *remembered : 0;
    HostKLDataRecord* records = nullptr;
    int count = 0;
    if (QuoteData()->GetKLData(stockId, &records, &count, klType, kRehabNone)) {
        PushKLData_Ret& push = m_text.Record();
        push.KLDataArr =
            NewSince<PushKLData_KLDataArrItem>(records, count, last, kMaxBars, [&](const auto& bar) {
                return KLineItemOf<PushKLData_KLDataArrItem>(*QuoteData(), stockId, bar);
            });
        if (remembered != nullptr) *remembered = last;
        QuoteData()->FreeKLData(records);
        if (!push.KLDataArr.empty()) {
            StockHeader header = HeaderOf(stockId);
            push.RehabType = kRehabNone;
            push.KLType = klType;
            push.Market = header.market;
            push.StockCode = std::move(header.code);
            SendPush(socket, kProtocol, m_text);
        }
    }
    QuoteData()->MarkKLDataRead(stockId, klType);
}

void CPluginPushKLData::ResetMarketState(int market) {
    if (IsInitialised()) m_pushed.ResetMarketState(*QuoteData(), market);
}

// The pull's result and cookie are not used.
void CPluginPushKLData::PullAgain(const StockKey& stock, const std::pair<INT64, std::int32_t>& item) {
    int cookie = 0;
    Owner()->RequestKLData(&cookie, stock.code, stock.market, item.second);
}
