#pragma once
// The one shape of the trade request handlers (unlock, place, change and set-status, the queries): the
// list of requests that wait for the host, each found again by the cookie of its own host request; the
// 500 ms sweep that answers 502 "协议超时" to requests older than the time-out; the unlock check; the
// silent end of a request whose Cookie is 0 or whose Protocol is not the handler's; the error-text rule of
// host answers; and the reply sender, which never sends a reply whose Cookie is 0. Window thread.
//
// The waiting requests are kept in arrival order and indexed by host cookie once the host has accepted
// them, so that an answer finds its request without walking all of them (a pipelining client keeps a
// thousand in flight). A request queued before its host call is also found while that call runs, for a
// host that answers inside the call. Finished records and the list and index entries that held them are
// kept for the next requests (up to kKeptSpares of each), so that a request in steady flow allocates
// none of them.
//
// A handler derives from CTradeReqHandler<itself, market, its row of the protocol table, flags> (the row
// gives the protocol, the codec and the records) and provides
//   void FillErrorBody(const Req&, Ret&) const;          // body of the errors found before a record exists
//   void FillRecordBody(const PendingReqInfo&, Ret&) const;  // body of refusals and time-outs
// and may hide NeedsUnlock, IsReady, WaitsWithoutTimeout, ReplyTimedOut and kTimeoutMs.
#include <json/value.h>

#include <algorithm>
#include <compare>
#include <cstdint>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "common/Utf8.h"
#include "platform/TickCount.h"
#include "platform/WinTypes.h"
#include "selvane/codecs/ProtoParseBase.h"
#include "selvane/frame/MsgHandler.h"
#include "selvane/frame/MsgHandlerEventInterface.h"
#include "selvane/frame/TimerMsgWndEx.h"
#include "selvane/frame/TimerWndInterface.h"
#include "selvane/hostapi/HostConstants.h"
#include "selvane/service/ErrorReply.h"
#include "selvane/service/HostResult.h"
#include "selvane/service/TradeProtocols.h"
#include "selvane/trade/Manage_SecurityNum.h"
#include "selvane/trade/TradeServerBase.h"

// A handler whose waiting requests carry nothing beyond the shape's fields.
struct NoReqFlags {};

inline constexpr INT64 kTradeErrRefused = 400;
inline constexpr INT64 kTradeErrBadParameters = 404;
inline constexpr INT64 kTradeErrTimeout = 502;

// Req may be a record derived from the row's request record.
template <class Derived, class Market, class Row, class Flags = NoReqFlags, class Req = typename Row::Req>
class CTradeReqHandler : public CTimerWndInterface, public CMsgHandlerEventInterface {
public:
    using Trade = typename Market::Trade;
    using Server = CTradeServerBase<Market>;
    using Ret = typename Row::Ret;
    using Codec = typename Row::Codec;

    static constexpr int kProtocol = Row::kProtocol;
    static constexpr int TIMER_EVENT_REQ_TIMEOUT = 355;
    static constexpr UINT kSweepPeriodMs = 500;
    static constexpr std::int32_t kTimeoutMs = 8000;

    // One request that waits for the host.
    struct PendingReqInfo {
        SOCKET socket = INVALID_SOCKET;
        std::uint32_t arrival = 0;    // tick count when it arrived
        std::int32_t hostCookie = 0;  // written by the host request; 0 until then
        Req req;
        Flags flags;
        std::uint64_t order = 0;         // place in the waiting list
        std::int32_t indexedCookie = 0;  // the cookie it is indexed under; 0 while not indexed
    };

    // What became of a host request made for a queued record.
    enum class HostAsk { Accepted, Refused, AnsweredInCall };

    CTradeReqHandler() = default;
    CTradeReqHandler(const CTradeReqHandler&) = delete;
    CTradeReqHandler& operator=(const CTradeReqHandler&) = delete;
    ~CTradeReqHandler() override { UnInit(); }

    // Ignored when initialised already or when server or trade is null.
    bool Init(Server* server, Trade* trade) {
        if (m_pServer != nullptr || server == nullptr || trade == nullptr) return false;
        m_pServer = server;
        m_pTrade = trade;
        m_timerWnd.m_pTimerInterface = this;
        m_timerWnd.Create();
        m_msgHandler.m_pEventInterface = this;
        m_msgHandler.CreateMsgWnd();
        return true;
    }

    // Waiting requests go without a reply.
    void UnInit() {
        m_pServer = nullptr;
        m_pTrade = nullptr;
        m_timerWnd.Destroy();
        m_msgHandler.DestroyWindow();
        m_bTimerRunning = false;
        m_waiting.clear();
        m_byCookie.clear();
        std::fill(m_inHostCall.begin(), m_inHostCall.end(), nullptr);
        m_spareRecords.clear();
        m_spareWaitingEntries.clear();
        m_spareCookieEntries.clear();
    }

    void NotifySocketClosed(SOCKET socket) {
        for (auto it = m_waiting.begin(); it != m_waiting.end();) {
            if (it->second->socket == socket) {
                it = Erase(it);
            } else {
                ++it;
            }
        }
    }

    void OnTimeEvent(int nEventID) override {
        if (nEventID == TIMER_EVENT_REQ_TIMEOUT) CheckReqTimeout();
    }
    void OnMsgEvent(int, int, int) override {}

protected:
    using Record = PendingReqInfo;

    Derived& Self() { return static_cast<Derived&>(*this); }

    // Defaults the handlers may hide.
    bool NeedsUnlock(const Req& req) const { return Market::NeedsUnlock(req.EnvType); }
    bool IsReady() const { return m_pServer != nullptr && m_pTrade != nullptr; }
    bool WaitsWithoutTimeout(const Record&) const { return false; }
    void ReplyTimedOut(const Record& record) {
        ReplyRecord(record, kTradeErrTimeout, errtext::kProtocolTimeout);
    }

    // The common start of a request: the handler's own protocol on an open connection of a ready handler;
    // the header and the body read; the unlock check; the silent end of a Cookie of 0 or of a foreign
    // Protocol. Returns the new record, not yet waiting, or null when the request has ended.
    std::unique_ptr<Record> AcceptRequest(int protocol, const Json::Value& request, SOCKET socket) {
        if (protocol != kProtocol || socket == INVALID_SOCKET || !Self().IsReady()) return nullptr;
        std::unique_ptr<Record> record = NewRecord();
        record->socket = socket;
        record->arrival = platform::GetTickCount();
        Req& req = record->req;
        Codec codec(&req);
        // The reply to a header that does not read would carry Cookie 0, so it is never sent.
        if (!CProtoParseBase::ParseReqHead(request, req)) return nullptr;
        codec.ParseReqBody(request, req);
        if (Self().NeedsUnlock(req) && !Manage_SecurityNum::GetInstance()->IsSocketUnlocked(socket)) {
            ReplyError(socket, req, kTradeErrRefused, errtext::kUnlockAgain);
            return nullptr;
        }
        if (req.Protocol != kProtocol || req.Cookie == 0) return nullptr;
        return record;
    }

    // Appends the record to the waiting list; it is found by its cookie once Waits has indexed it.
    Record* Queue(std::unique_ptr<Record> record) {
        record->order = ++m_lastOrder;
        Record* queued = record.get();
        InsertReusing(m_waiting, m_spareWaitingEntries, queued->order, std::move(record));
        return queued;
    }

    // The host accepted a queued record: it waits for its answer under the cookie the host wrote.
    void Waits(Record& record) {
        if (record.indexedCookie == 0 && record.hostCookie != 0) {
            record.indexedCookie = record.hostCookie;
            InsertReusing(m_byCookie, m_spareCookieEntries, CookieKey{record.indexedCookie, record.order},
                          &record);
        }
        StartSweep();
    }

    // The host request of a record queued before it (call returns whether the host accepted); an answer
    // the host gives inside the call finds the record. An accepted record waits. A record answered inside
    // the call is gone when this returns.
    template <class Call>
    HostAsk AskHostFor(Record& record, Call&& call) {
        m_inHostCall.push_back(&record);
        const bool accepted = call();
        const bool answered = m_inHostCall.back() == nullptr;
        m_inHostCall.pop_back();
        if (answered) return HostAsk::AnsweredInCall;
        if (!accepted) return HostAsk::Refused;
        Waits(record);
        return HostAsk::Accepted;
    }

    // Removes and frees a waiting record.
    void Drop(const Record* record) {
        if (const auto it = m_waiting.find(record->order);
            it != m_waiting.end() && it->second.get() == record)
            Erase(it);
    }

    // The first waiting record, in list order, whose host cookie is the answer's; null for cookie 0, an
    // unknown cookie or a handler that was shut down.
    Record* FindAnswered(int cookie) {
        if (cookie == 0 || m_pServer == nullptr || m_pTrade == nullptr) return nullptr;
        Record* found = nullptr;
        if (const auto it = m_byCookie.lower_bound(CookieKey{cookie, 0});
            it != m_byCookie.end() && it->first.cookie == cookie)
            found = it->second;
        for (Record* calling : m_inHostCall)
            if (calling != nullptr && calling->indexedCookie == 0 && calling->hostCookie == cookie &&
                (found == nullptr || calling->order < found->order))
                found = calling;
        return found;
    }

    // The waiting records in list order (the map's value is the owning pointer).
    const auto& Waiting() const { return m_waiting; }

    // A reply that starts as the request's header: Version and Protocol echoed, ErrCode 0, ErrDesc empty.
    static Ret ReplyTo(const Req& req) {
        Ret ret;
        static_cast<ProtoHead&>(ret) = static_cast<const ProtoHead&>(req);
        return ret;
    }

    // The reply to a host answer: ErrCode is the host's code; a code or result other than 0 gets the host's
    // text for the code, or "发送请求失败!" when there is none.
    Ret AnswerTo(const Record& record, INT64 err, int result) {
        Ret ret = ReplyTo(record.req);
        ProtoHead& head = ret;
        head.ErrCode = err;
        if (err != 0 || result != 0) {
            wchar_t text[HOST_ERR_DESC_UNITS] = L"发送请求失败!";
            if (err != 0) m_pTrade->GetErrDesc(err, text);
            text[HOST_ERR_DESC_UNITS - 1] = L'\0';
            head.ErrDesc = WideToUtf8(text);
        }
        return ret;
    }

    static void SetError(Ret& ret, INT64 code, std::string_view desc) {
        ProtoHead& head = ret;
        head.ErrCode = code;
        head.ErrDesc = desc;
    }

    // An error found before a record exists.
    void ReplyError(SOCKET socket, const Req& req, INT64 code, std::string_view desc) {
        Ret ret = ReplyTo(req);
        SetError(ret, code, desc);
        Self().FillErrorBody(req, ret);
        SendReply(socket, ret);
    }

    // An error of a record (refused by the host, timed out); the record stays where it is.
    void ReplyRecord(const Record& record, INT64 code, std::string_view desc) {
        Ret ret = ReplyTo(record.req);
        SetError(ret, code, desc);
        Self().FillRecordBody(record, ret);
        SendReply(record.socket, ret);
    }

    // The host refused a request at the call: its request-result code mapped, or 400 "发送失败" without one.
    void ReplyRefused(const Record& record, int err) {
        if (err == 0) {
            ReplyRecord(record, kTradeErrRefused, errtext::kSendFailed);
            return;
        }
        std::string desc;
        ReplyRecord(record, HostResultToErrCode(err), HostResultToErrDesc(desc, err));
    }

    // Sends the reply and frees the record.
    void Finish(const Record* record, Ret& ret) {
        SendReply(record->socket, ret);
        Drop(record);
    }

    // Nothing goes out without a Cookie, a connection or a server.
    void SendReply(SOCKET socket, Ret& ret) {
        if (ret.Cookie == 0 || socket == INVALID_SOCKET || m_pServer == nullptr) return;
        Codec codec(nullptr, &ret);
        m_pServer->SendReply(socket, codec);
    }

    void CheckReqTimeout() {
        const std::uint32_t now = platform::GetTickCount();
        for (auto it = m_waiting.begin(); it != m_waiting.end();) {
            const Record& record = *it->second;
            // The difference is signed, so that a tick count that wraps does not time everything out.
            const auto age = static_cast<std::int32_t>(now - record.arrival);
            if (age > Derived::kTimeoutMs && !Self().WaitsWithoutTimeout(record)) {
                Self().ReplyTimedOut(record);
                it = Erase(it);
            } else {
                ++it;
            }
        }
        if (m_waiting.empty()) {
            m_timerWnd.StopTimer(TIMER_EVENT_REQ_TIMEOUT);
            m_bTimerRunning = false;
        }
    }

    Server* m_pServer = nullptr;
    Trade* m_pTrade = nullptr;
    bool m_bTimerRunning = false;
    CTimerMsgWndEx m_timerWnd;
    CMsgHandler m_msgHandler;

private:
    using WaitingList = std::map<std::uint64_t, std::unique_ptr<Record>>;
    struct CookieKey {
        std::int32_t cookie;
        std::uint64_t order;
        auto operator<=>(const CookieKey&) const = default;
    };
    using CookieIndex = std::map<CookieKey, Record*>;
    // As many as a pipelining client at its most keeps in flight on each of several connections.
    static constexpr std::size_t kKeptSpares = 1024;

    // Records whose request cannot be cleared by assignment (one that holds a password wipes it when it
    // goes) are never kept.
    static constexpr bool kKeepsRecords = std::is_move_assignable_v<Record>;

    // Inserts the entry in a kept node when there is one.
    template <class Map>
    static void InsertReusing(Map& map, std::vector<typename Map::node_type>& spares,
                              typename Map::key_type key, typename Map::mapped_type mapped) {
        if (spares.empty()) {
            map.emplace_hint(map.end(), std::move(key), std::move(mapped));
            return;
        }
        typename Map::node_type entry = std::move(spares.back());
        spares.pop_back();
        entry.key() = std::move(key);
        entry.mapped() = std::move(mapped);
        map.insert(map.end(), std::move(entry));
    }

    // A record as new: a kept one is cleared by assigning a fresh one.
    std::unique_ptr<Record> NewRecord() {
        if (!kKeepsRecords || m_spareRecords.empty()) return std::make_unique<Record>();
        std::unique_ptr<Record> record = std::move(m_spareRecords.back());
        m_spareRecords.pop_back();
        if constexpr (kKeepsRecords) *record = Record{};
        return record;
    }

    void StartSweep() {
        if (m_bTimerRunning) return;
        m_timerWnd.StartTimer(kSweepPeriodMs, TIMER_EVENT_REQ_TIMEOUT);
        m_bTimerRunning = true;
    }

    typename WaitingList::iterator Erase(typename WaitingList::iterator it) {
        Record* record = it->second.get();
        if (record->indexedCookie != 0) {
            typename CookieIndex::node_type entry =
                m_byCookie.extract(CookieKey{record->indexedCookie, record->order});
            if (entry && m_spareCookieEntries.size() < kKeptSpares)
                m_spareCookieEntries.push_back(std::move(entry));
        }
        std::replace(m_inHostCall.begin(), m_inHostCall.end(), record, static_cast<Record*>(nullptr));
        const auto next = std::next(it);
        typename WaitingList::node_type entry = m_waiting.extract(it);
        if (kKeepsRecords && m_spareRecords.size() < kKeptSpares)
            m_spareRecords.push_back(std::move(entry.mapped()));
        if (m_spareWaitingEntries.size() < kKeptSpares) {
            entry.mapped().reset();
            m_spareWaitingEntries.push_back(std::move(entry));
        }
        return next;
    }

    WaitingList m_waiting;  // by order of arrival in the list
    CookieIndex m_byCookie;
    std::vector<Record*> m_inHostCall;  // records whose host request runs; null once answered in the call
    std::uint64_t m_lastOrder = 0;
    std::vector<std::unique_ptr<Record>> m_spareRecords;
    std::vector<typename WaitingList::node_type> m_spareWaitingEntries;  // each holds no record
    std::vector<typename CookieIndex::node_type> m_spareCookieEntries;
};
