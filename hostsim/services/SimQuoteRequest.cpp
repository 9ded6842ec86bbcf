#include "hostsim/services/SimQuoteRequest.h"

#include "hostsim/recording/CallNote.h"

namespace hostsim {

SimQuoteRequest::SimQuoteRequest(CallRecorder& recorder) : m_recorder(recorder) {}

void SimQuoteRequest::NotifySocketClosed(const GUID* plugin, SOCKET socket) {
    NoteCall(m_recorder, "IHostQuoteRequest::NotifySocketClosed", {socket}, plugin);
}

// Not simulated yet: refused, no cookie written, no answer follows.

int SimQuoteRequest::SubscribeBasicPrice(const GUID* plugin, const wchar_t* code, int market, bool subscribe,
                                         SOCKET socket) {
    NoteCall(m_recorder, "IHostQuoteRequest::SubscribeBasicPrice", {market, subscribe ? 1 : 0, socket},
             plugin, code);
    return kRefused;
}

int SimQuoteRequest::SubscribeGearPrice(const GUID* plugin, const wchar_t* code, int market, bool subscribe,
                                        SOCKET socket) {
    NoteCall(m_recorder, "IHostQuoteRequest::SubscribeGearPrice", {market, subscribe ? 1 : 0, socket}, plugin,
             code);
    return kRefused;
}

int SimQuoteRequest::SubscribeTicker(const GUID* plugin, const wchar_t* code, int market, bool subscribe,
                                     SOCKET socket) {
    NoteCall(m_recorder, "IHostQuoteRequest::SubscribeTicker", {market, subscribe ? 1 : 0, socket}, plugin,
             code);
    return kRefused;
}

int SimQuoteRequest::SubscribeRTData(const GUID* plugin, const wchar_t* code, int market, bool subscribe,
                                     SOCKET socket) {
    NoteCall(m_recorder, "IHostQuoteRequest::SubscribeRTData", {market, subscribe ? 1 : 0, socket}, plugin,
             code);
    return kRefused;
}

int SimQuoteRequest::SubscribeKLData(const GUID* plugin, const wchar_t* code, int market, bool subscribe,
                                     int stockSubType, SOCKET socket) {
    NoteCall(m_recorder, "IHostQuoteRequest::SubscribeKLData",
             {market, subscribe ? 1 : 0, stockSubType, socket}, plugin, code);
    return kRefused;
}

int SimQuoteRequest::SubscribeBrokerQueue(const GUID* plugin, const wchar_t* code, int market, bool subscribe,
                                          SOCKET socket) {
    NoteCall(m_recorder, "IHostQuoteRequest::SubscribeBrokerQueue", {market, subscribe ? 1 : 0, socket},
             plugin, code);
    return kRefused;
}

int SimQuoteRequest::RequestRTData(const GUID* plugin, int*, const wchar_t* code, int market) {
    NoteCall(m_recorder, "IHostQuoteRequest::RequestRTData", {market}, plugin, code);
    return kRefused;
}

int SimQuoteRequest::RequestKLData(const GUID* plugin, int*, const wchar_t* code, int market, int klType) {
    NoteCall(m_recorder, "IHostQuoteRequest::RequestKLData", {market, klType}, plugin, code);
    return kRefused;
}

int SimQuoteRequest::RequestSnapshot(const GUID* plugin, const INT64*, int count, int*) {
    NoteCall(m_recorder, "IHostQuoteRequest::RequestSnapshot", {count}, plugin);
    return kRefused;
}

void SimQuoteRequest::CancelSnapshot(int cookie) {
    NoteCall(m_recorder, "IHostQuoteRequest::CancelSnapshot", {cookie});
}

int SimQuoteRequest::RequestPlatesetIDs(const GUID* plugin, INT64 platesetId, int*) {
    NoteCall(m_recorder, "IHostQuoteRequest::RequestPlatesetIDs", {platesetId}, plugin);
    return kRefused;
}

int SimQuoteRequest::RequestPlateSubIDs(const GUID* plugin, INT64 plateId, int*) {
    NoteCall(m_recorder, "IHostQuoteRequest::RequestPlateSubIDs", {plateId}, plugin);
    return kRefused;
}

// The password digest is neither recorded nor kept.
void SimQuoteRequest::SwitchUser(INT64 userId, const char*) {
    NoteCall(m_recorder, "IHostQuoteRequest::SwitchUser", {userId});
}

int SimQuoteRequest::RequestHisKLPoints(const GUID* plugin, const INT64*, int stockCount,
                                        const wchar_t* const*, int timePointCount, int klType, int rehabType,
                                        int noDataMode, int maxKLNum, int*) {
    NoteCall(m_recorder, "IHostQuoteRequest::RequestHisKLPoints",
             {stockCount, timePointCount, klType, rehabType, noDataMode, maxKLNum}, plugin);
    return kRefused;
}

}  // namespace hostsim
