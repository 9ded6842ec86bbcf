#pragma once
// Codec of the K-lines-at-time-points message (1038). Each "StockHistoryKLArr" item holds its own
// "HistoryKLArr", filtered by the set of wanted field numbers as in the history K-lines; "TimePoint" and
// "DataValid" are always there. Replies are written only: ParseRetJson refuses.
#include <set>

#include "selvane/codecs/quote/HisKLPointsRecords.h"
#include "selvane/codecs/ProtoFlatCodec.h"

class CProtoHisKLPoints : public CProtoFlatCodec<HisKLPoints_Req, HisKLPoints_Ret> {
public:
    explicit CProtoHisKLPoints(HisKLPoints_Req* req = nullptr, HisKLPoints_Ret* ret = nullptr);
    ~CProtoHisKLPoints() override;

    void SetNeedKLData(std::set<int> fields);

protected:
    ProtoFieldSet FieldSelection() const override;

private:
    std::set<int> m_setNeedKLData;
};
