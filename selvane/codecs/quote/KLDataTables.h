#pragma once
// The request table of the K-line message (1011), which the K-line push (1032) shares for its request form.
#include "selvane/codecs/ProtoField.h"
#include "selvane/codecs/quote/KLDataRecords.h"

inline constexpr ProtoField<KLData_Req> kKLDataReqFields[] = {
    {"RehabType", &KLData_Req::RehabType}, {"KLType", &KLData_Req::KLType},
    {"Market", &KLData_Req::Market},       {"Num", &KLData_Req::Num},
    {"StockCode", &KLData_Req::StockCode},
};
