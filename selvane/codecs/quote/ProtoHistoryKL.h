#pragma once
// Codec of the history K-line message (1024). Its set of wanted field numbers (1 Time ... 10 ChangeRate;
// empty: all) decides which item keys are written and expected on reading.
#include <set>

#include "selvane/codecs/quote/HistoryKLRecords.h"
#include "selvane/codecs/ProtoFlatCodec.h"

class CProtoHistoryKL : public CProtoFlatCodec<HistoryKL_Req, HistoryKL_Ret> {
public:
    explicit CProtoHistoryKL(HistoryKL_Req* req = nullptr, HistoryKL_Ret* ret = nullptr);
    ~CProtoHistoryKL() override;

    void SetNeedKLData(std::set<int> fields);

protected:
    ProtoFieldSet FieldSelection() const override;

private:
    std::set<int> m_setNeedKLData;
};
