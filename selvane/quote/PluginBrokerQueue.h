#pragma once
// Protocol 1028 and the push 1035: the broker queue of one stock (brokers on the ask and bid side with their
// positions). Every waiting request is answered by the next event 368, host update of a waiting stock or
// 1000 ms sweep with what the host has then, possibly nothing; the push sends the same body to the
// connection the host names. Owned by CPluginQuoteServer; window thread.
#include "selvane/codecs/quote/ProtoBrokerQueue.h"
#include "selvane/quote/QuoteReqHandler.h"

struct BrokerQueueTraits : QuoteShapeTraits, RequestRow<1028, CProtoBrokerQueue> {
    using Key = RequestNumber;
    using Answer = BrokerQueue_Ret;  // the reply read for the request
    static constexpr const char* kName = "BrokerQueue";
    static constexpr bool kKeepsAnswers = false;
    static constexpr UINT kTimeoutSweepMs = 1000;
    static constexpr int kStockSubType = 14;
    using Pushed = PushRow<1035, CProtoBrokerQueue>;
    using Protocols = ProtocolRows<Row, Pushed>;
    static constexpr int kPushProtocol = Pushed::kProtocol;
};

class CPluginBrokerQueue : public CQuoteReqHandler<BrokerQueueTraits> {
public:
    // IQuoteInfoCallback::OnBrokerQueueUpdate; the server argument is not used.
    void OnQuoteDataUpdate(CPluginQuoteServer* server, INT64 stockId);
    // IQuoteInfoCallback::OnPushBrokerQueue: the push 1035 to that connection.
    void SendPushData(INT64 stockId, SOCKET socket);

private:
    bool PrepareRequest(WaitingReq& waiting) override;
    Next OnQueued(const Key& key, WaitingReq& waiting, bool first) override;
    bool ReadForPass(const Key& key, const WaitingReq& waiting) override;
    void ReplyReqData(const WaitingReq& waiting, const Answer& answer) override {
        SendAnswerAsReply(waiting, answer);
    }
    bool GetBrokerData(INT64 stockId, BrokerQueue_Ret& body);
};
