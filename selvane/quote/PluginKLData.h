#pragma once
// Protocol 1011: the latest K-lines of one stock for one K-line type and price adjustment (RehabType). One
// host read fetches all three adjustments of a (stock, K-line type), so requests for any of them are answered
// together; data the host does not hold yet is pulled first. Owned by CPluginQuoteServer; window thread.
#include <array>
#include <cstdint>
#include <utility>

#include "selvane/codecs/quote/ProtoKLData.h"
#include "selvane/quote/QuoteReqHandler.h"

// What the host's last read of all adjustments of a key gave, by RehabType 0-2: an adjustment it could not
// read has no entry. The entries keep their lists' room from read to read, since a watched key is read
// again on every update.
class KLDataByRehab {
public:
    static constexpr std::size_t kRehabTypes = 3;

    // Null when the last read had no entry for the RehabType (or it is outside 0-2).
    const KLData_Ret* Find(std::int32_t rehabType) const;
    // The entry of the RehabType (0-2), made present.
    KLData_Ret& Enter(std::int32_t rehabType);
    void Drop(std::int32_t rehabType);

private:
    std::array<KLData_Ret, kRehabTypes> m_entries;
    std::array<bool, kRehabTypes> m_present{};
};

struct KLDataTraits : QuoteShapeTraits, RequestRow<1011, CProtoKLData> {
    using Key = std::pair<INT64, std::int32_t>;  // stock id, KLType
    using Answer = KLDataByRehab;
    static constexpr const char* kName = "KLData";
    static constexpr int kMaxNum = 1000;

    template <class Fields>
    static Key KeyOf(const Fields& waiting) {
        return {waiting.stockId, waiting.request.KLType};
    }
};

class CPluginKLData : public CQuoteReqHandler<KLDataTraits> {
public:
    // IQuoteInfoCallback::OnKLDataUpdate; the server argument is not used.
    void OnQuoteDataUpdate(CPluginQuoteServer* server, INT64 stockId, int klType);
    // IQuoteKLCallback::OnKLDataResult, after the server's re-pull bookkeeping; result 0: the data is ready.
    void OnQuoteReqResult(int cookie, int result);

private:
    QuoteError CheckRequest(const Req& req) override;
    Next OnQueued(const Key& key, WaitingReq& waiting, bool first) override;
    bool ReadOnUpdate(const Key& key, INT64 stockId) override;
    void ReadAllAdjustments(const Key& key, const Req* cause);
    void ReplyReqData(const WaitingReq& waiting, const Answer& answer) override;
};
