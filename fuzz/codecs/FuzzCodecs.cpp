// Feeds arbitrary bytes to the message parser and reads the result with a flat and a generic codec as
// request and as reply. Whatever a codec read must write, serialize, parse and read back to the same record.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "selvane/codecs/quote/ProtoBasicPrice.h"
#include "selvane/codecs/ProtoFlatCodec.h"
#include "selvane/codecs/ProtoGenericCodec.h"
#include "selvane/codecs/ProtoObjectArray.h"
#include "selvane/codecs/ProtoValueArray.h"

namespace {

// Array element mixing wide text with two integer widths. The defaulted comparison is what lets
// Same compare whole LegArr vectors.
struct Probe_LegArrItem {
    std::int32_t Side = 0;
    std::wstring Name;
    std::int64_t Qty = 0;
    bool operator==(const Probe_LegArrItem&) const = default;
};

// Serves as both request and reply record, so one type exercises both directions of a codec.
struct Probe_Ret : ProtoHead {
    std::int32_t Market = 0;
    std::string StockCode;
    std::int64_t Next = 0;
    std::vector<Probe_LegArrItem> LegArr;
    std::vector<std::string> DayArr;
};

constexpr ProtoField<Probe_LegArrItem> kLegItem[] = {
    {"Side", &Probe_LegArrItem::Side},
    {"Name", &Probe_LegArrItem::Name},
    {"Qty", &Probe_LegArrItem::Qty, kProtoOptional},
};
constexpr ProtoObjectArray<Probe_Ret, Probe_LegArrItem> kLegArr{&Probe_Ret::LegArr, kLegItem};
constexpr ProtoValueArray<Probe_Ret, std::string> kDayArr{&Probe_Ret::DayArr};

// DayArr has no entry here, so the flat codec leaves it empty and Same compares two empty vectors
// for it.
constexpr ProtoField<Probe_Ret> kFlatBody[] = {
    {"Market", &Probe_Ret::Market},
    {"StockCode", &Probe_Ret::StockCode},
    {"Next", &Probe_Ret::Next, kProtoOptional},
    {"LegArr", kLegArr},
};
// Differs from the flat table on purpose of coverage: another member order, an array of plain
// values, and LegArr marked optional.
constexpr ProtoField<Probe_Ret> kGenericBody[] = {
    {"Market", &Probe_Ret::Market},
    {"DayArr", kDayArr},
    {"StockCode", &Probe_Ret::StockCode},
    {"LegArr", kLegArr, kProtoOptional},
    {"Next", &Probe_Ret::Next, kProtoOptional},
};
constexpr ProtoFlatLayout<Probe_Ret, Probe_Ret> kFlatLayout{kFlatBody, kFlatBody, ProtoRetBody::OnSuccess};
constexpr ProtoGenericLayout<Probe_Ret, Probe_Ret> kGenericLayout{kGenericBody, kGenericBody};

class CProtoFlatProbe : public CProtoFlatCodec<Probe_Ret, Probe_Ret> {
public:
    CProtoFlatProbe(Probe_Ret* req, Probe_Ret* ret) : CProtoFlatCodec(kFlatLayout, req, ret) {}
};

class CProtoGenericProbe : public CProtoGenericCodec<Probe_Ret, Probe_Ret> {
public:
    CProtoGenericProbe(Probe_Ret* req, Probe_Ret* ret) : CProtoGenericCodec(kGenericLayout, req, ret) {}
};

bool SameHead(const ProtoHead& a, const ProtoHead& b) {
    return a.Version == b.Version && a.Protocol == b.Protocol && a.ErrCode == b.ErrCode &&
           a.ErrDesc == b.ErrDesc;
}

// Compares field by field; a field added to Probe_Ret but not listed here could get lost in the
// round trip unnoticed.
bool Same(const Probe_Ret& a, const Probe_Ret& b) {
    return SameHead(a, b) && a.Market == b.Market && a.StockCode == b.StockCode && a.Next == b.Next &&
           a.LegArr == b.LegArr && a.DayArr == b.DayArr;
}

bool Same(const BasicPrice_Ret& a, const BasicPrice_Ret& b) {
    return SameHead(a, b) && a.High == b.High && a.Open == b.Open && a.Close == b.Close &&
           a.LastClose == b.LastClose && a.Low == b.Low && a.CurPrice == b.CurPrice && a.Volume == b.Volume &&
           a.Turnover == b.Turnover && a.LotSize == b.LotSize && a.Market == b.Market &&
           a.StockCode == b.StockCode && a.Time == b.Time && a.PriceSpread == b.PriceSpread;
}

// Traps instead of using assert, so the checks stay active in builds that define NDEBUG.
void Check(bool condition) {
    if (!condition) __builtin_trap();
}

Json::Value Reparsed(const Json::Value& root) {
    std::string text;
    Check(CProtoParseBase::SerializeJson(root, text));
    // The size test comes first because size() - 4 would wrap around on a shorter text.
    Check(text.size() >= 4 && text.compare(text.size() - 4, 4, "\r\n\r\n") == 0);
    // The first line break must be the one that opens the ending. For {"a":1} the text has 11
    // characters and the first \r must be at index 7; an earlier break would split the message for
    // a reader that cuts at line ends.
    Check(text.find_first_of("\r\n") == text.size() - 4);
    Json::Value again;
    Check(CProtoParseBase::ParseJsonText(text.data(), static_cast<int>(text.size()), again));
    return again;
}

template <class Codec, class Record>
void ReplyRoundTrip(const Record& read) {
    // The codec takes a non-const pointer, so it works on a copy and read stays intact for the
    // comparison.
    Record copy = read;
    Json::Value written;
    Check(Codec(nullptr, &copy).MakeRetJson(written));
    Record again;
    // A reply with a nonzero ErrCode may fail to parse back and its fields are not compared; with
    // ErrCode 0 it must parse and match in full.
    Check(Codec(nullptr, &again).ParseRetJson(Reparsed(written)) || read.ErrCode != 0);
    if (read.ErrCode == 0) Check(Same(again, read));
}

template <class Codec, class Record>
void RequestRoundTrip(const Record& read) {
    Record copy = read;
    Json::Value written;
    Check(Codec(&copy, nullptr).MakeReqJson(written));
    Record again;
    // The result is not checked here; only Version and Protocol must survive for a request.
    Codec(&again, nullptr).ParseReqJson(Reparsed(written));
    Check(again.Version == read.Version && again.Protocol == read.Protocol);
}

// Reads the same tree once as a request and once as a reply, each into a fresh record. A round
// trip follows only when the codec accepted the tree, since a refused one promises nothing about
// the record.
template <class Codec, class Record>
void Exercise(const Json::Value& root) {
    Record req;
    if (Codec(&req, nullptr).ParseReqJson(root)) RequestRoundTrip<Codec>(req);
    Record ret;
    if (Codec(nullptr, &ret).ParseRetJson(root)) ReplyRoundTrip<Codec>(ret);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Inputs above 1,048,576 bytes are skipped, which also keeps the cast of size to int below
    // within range.
    if (size > (1u << 20)) return 0;
    Json::Value root;
    if (!CProtoParseBase::ParseJsonText(reinterpret_cast<const char*>(data), static_cast<int>(size), root))
        return 0;
    // The results of this call and of SerializeJson are dropped: they run on arbitrary trees only
    // to expose crashes.
    CProtoParseBase::GetProtocolID(root);
    std::string text;
    CProtoParseBase::SerializeJson(root, text);

    BasicPrice_Req req;
    // The request side of this codec is only read; its reply below also makes the round trip.
    CProtoBasicPrice(&req).ParseReqJson(root);
    BasicPrice_Ret ret;
    if (CProtoBasicPrice(nullptr, &ret).ParseRetJson(root)) ReplyRoundTrip<CProtoBasicPrice>(ret);

    Exercise<CProtoFlatProbe, Probe_Ret>(root);
    Exercise<CProtoGenericProbe, Probe_Ret>(root);
    return 0;
}
