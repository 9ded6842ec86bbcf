#pragma once
// Protocols 1026 and 1027: the plates of a plate set and the stocks of a plate. Both read the host's member
// list of one group; when the host has none yet they ask it to fetch the list and answer once a pass can
// read it (a successful fetch outcome, event 368 or the 1000 ms sweep). Each request reads for itself and
// is answered on its own. One body serves both; each gives its group, list, fetch and items.
// Owned by CPluginQuoteServer; window thread.
#include <string_view>

#include "selvane/codecs/quote/ProtoPlateSubIDs.h"
#include "selvane/codecs/quote/ProtoPlatesetIDs.h"
#include "selvane/quote/QuoteReqHandler.h"

struct PlateMembersTraits : QuoteShapeTraits {
    using Key = RequestNumber;
    static constexpr bool kNeedsStock = false;
    static constexpr bool kKeepsAnswers = false;
    static constexpr UINT kTimeoutSweepMs = 1000;
};

using HostMemberList = bool (IHostQuoteData::*)(INT64 groupId, INT64* ids, int* count);

template <class Traits>
class CPlateMembers : public CQuoteReqHandler<Traits> {
    using Shape = CQuoteReqHandler<Traits>;

public:
    // IQuoteInfoCallback::OnPlatesetIDsResult / OnPlateSubIDsResult: the outcome of a fetch.
    void OnQuoteReqResult(int result, int cookie);

protected:
    using typename Shape::Answer;
    using typename Shape::Key;
    using typename Shape::Next;
    using typename Shape::WaitingReq;

    bool PrepareRequest(WaitingReq& waiting) override;
    Next OnQueued(const Key& key, WaitingReq& waiting, bool first) override;
    bool ReadForPass(const Key& key, const WaitingReq& waiting) override;
    void ReplyReqData(const WaitingReq& waiting, const Answer& answer) override {
        this->SendAnswerAsReply(waiting, answer);
    }
    void OnTimedOut(const WaitingReq& waiting) override;

private:
    using typename Shape::Req;

    bool CanRead(INT64 groupId);
    // Each handler's own steps, specialised per handler: its group id (0: unknown), the members of the
    // reply taken from the request, its fetch and one reply item of a member.
    static INT64 GroupOf(const Req& req);
    static void CopyPlainMembers(Answer& reply, const Req& req);
    int Fetch(int* cookie, INT64 groupId);
    void AddMember(Answer& reply, INT64 id);
};

struct PlatesetIDsTraits : PlateMembersTraits, RequestRow<1026, CProtoPlatesetIDs> {
    using Answer = PlatesetIDs_Ret;  // the reply read for the request
    static constexpr const char* kName = "PlatesetIDs";
    static constexpr HostMemberList kList = &IHostQuoteData::GetPlatesetIDs;
    static constexpr std::string_view kUnknownGroup = errtext::kPlatesetNotFound;
};

struct PlateSubIDsTraits : PlateMembersTraits, RequestRow<1027, CProtoPlateSubIDs> {
    using Answer = PlateSubIDs_Ret;
    static constexpr const char* kName = "PlateSubIDs";
    static constexpr HostMemberList kList = &IHostQuoteData::GetPlateSubIDs;
    static constexpr std::string_view kUnknownGroup = errtext::kPlateNotFound;
};

class CPluginPlatesetIDs final : public CPlateMembers<PlatesetIDsTraits> {};
class CPluginPlateSubIDs final : public CPlateMembers<PlateSubIDsTraits> {};
