#include "selvane/frame/PluginModule.h"

#include <json/json.h>

#include <cstring>

#include "platform/MessageBox.h"
#include "selvane/codecs/ProtoParseBase.h"
#include "selvane/frame/LogFile.h"
#include "selvane/frame/RequestValueBound.h"
#include "selvane/frame/SendBatch.h"
#include "selvane/hostapi/GUID.h"
#include "selvane/quote/PluginQuoteServer.h"
#include "selvane/service/ErrorReply.h"
#include "selvane/service/SecretText.h"
#include "selvane/trade/PluginHKTradeServer.h"
#include "selvane/trade/PluginUSTradeServer.h"

namespace {

// The head of the log lines of unparsable requests, matched by tests and log readers byte for byte.
constexpr const char* kUnparsableLine = "CPluginModule::ParseRecvData Error : ";

// The one wipe of a request line once it has been handled, however its handling ends: its bytes where the
// framer handed them over (the module's receive block or the framer's pending line, both writable) and the
// tree read from it. A line can hold a secret anywhere, even a fragment of one without its key.
class HandledLineWipe {
public:
    HandledLineWipe(const char* line, int len, JsonReader& reader, Json::Value& tree)
        : m_line(line), m_len(len), m_reader(reader), m_tree(tree) {}
    ~HandledLineWipe() {
        m_reader.DropRequest(m_tree);
        if (m_line != nullptr && m_len > 0)
            WipeSecretBytes(const_cast<char*>(m_line), static_cast<std::size_t>(m_len));
    }
    HandledLineWipe(const HandledLineWipe&) = delete;
    HandledLineWipe& operator=(const HandledLineWipe&) = delete;

private:
    const char* m_line;
    int m_len;
    JsonReader& m_reader;
    Json::Value& m_tree;
};

bool InRange(int value, int low, int high) {
    return value >= low && value <= high;
}

}  // namespace

CPluginModule::CPluginModule()
    : m_quoteServer(std::make_unique<CPluginQuoteServer>()),
      m_hkTradeServer(std::make_unique<CPluginHKTradeServer>()),
      m_usTradeServer(std::make_unique<CPluginUSTradeServer>()) {}

CPluginModule::~CPluginModule() {
    UnInit();
    m_lineFramer.Clear();
}

void CPluginModule::Init(IHostCore* host) {
    if (host == nullptr || m_pHostCore != nullptr) return;
    m_pHostCore = host;
    m_msgHandler.m_pEventInterface = this;
    m_msgHandler.CreateMsgWnd();
    m_lineFramer.Reserve();
    m_network.Start(this);
    m_quoteServer->Init(host, &m_network);
    m_hkTradeServer->Init(host, &m_network);
    m_usTradeServer->Init(host, &m_network);
}

int CPluginModule::UnInit() {
    if (m_pHostCore == nullptr) return 0;
    m_pHostCore = nullptr;  // from here on network events are discarded
    m_quoteServer->UnInit();
    m_hkTradeServer->UnInit();
    m_usTradeServer->UnInit();
    m_network.Stop();
    m_lineFramer.Clear();
    m_unparsableLog.clear();
    m_msgHandler.DestroyWindow();
    m_msgHandler.m_pEventInterface = nullptr;
    return 0;
}

const wchar_t* CPluginModule::GetName() {
    return L"Selvane";
}

GUID CPluginModule::GetGUID() {
    return PLUGIN_GUID_SELVANE;
}

int CPluginModule::ShowDialog(void*) {
    return platform::MessageBox(L"Selvane对话框", L"");
}

void CPluginModule::GetQuoteInfoCallback(void** out) {
    if (out != nullptr) *out = static_cast<IQuoteInfoCallback*>(m_quoteServer.get());
}
void CPluginModule::GetQuoteKLCallback(void** out) {
    if (out != nullptr) *out = static_cast<IQuoteKLCallback*>(m_quoteServer.get());
}
void CPluginModule::GetTradeCallBack_HK(void** out) {
    if (out != nullptr) *out = static_cast<ITradeCallBack_HK*>(m_hkTradeServer.get());
}
void CPluginModule::GetTradeCallBack_US(void** out) {
    if (out != nullptr) *out = static_cast<ITradeCallBack_US*>(m_usTradeServer.get());
}

void CPluginModule::DeliverNetworkEvent(int event, SOCKET s) {
    // Returns only after the window thread has handled the event.
    m_msgHandler.SendEvent(event, s, 0);
}

void CPluginModule::OnRecv(SOCKET s) {
    DeliverNetworkEvent(MSG_EVENT_SOCKET_RECV, s);
}
void CPluginModule::OnSend(SOCKET) {}
void CPluginModule::OnClose(SOCKET s) {
    DeliverNetworkEvent(MSG_EVENT_SOCKET_CLOSED, s);
}

void CPluginModule::OnMsgEvent(int event, int param1, int) {
    if (m_pHostCore == nullptr) return;
    const SOCKET s = param1;
    if (event == MSG_EVENT_SOCKET_RECV) {
        ProcessRecvData(s);
    } else if (event == MSG_EVENT_SOCKET_CLOSED) {
        m_quoteServer->NotifySocketClosed(s);
        m_hkTradeServer->NotifySocketClosed(s);
        m_usTradeServer->NotifySocketClosed(s);
        m_lineFramer.Drop(s);
        m_unparsableLog.erase(s);
    }
}

void CPluginModule::ProcessRecvData(SOCKET s) {
    if (s == INVALID_SOCKET) return;
    const CSendBatch batch(&m_network);
    while (m_network.GetRecvData(s, m_recvScratch)) {
        if (m_recvScratch.empty()) break;
        m_lineFramer.Frame(
            s, m_recvScratch.data(), m_recvScratch.size(),
            [&](const char* line, std::size_t length) { ParseRecvData(s, line, static_cast<int>(length)); },
            [&] {
                WriteApiLog("CPluginModule::ProcessRecvData Error : line longer than " +
                            std::to_string(CLineFramer::kMaxPendingLength) +
                            " bytes discarded, socket=" + std::to_string(s));
            });
        WipeSecretBytes(m_recvScratch.data(), m_recvScratch.size());
    }
}

void CPluginModule::ParseRecvData(SOCKET s, const char* line, int len) {
    Json::Value request;
    const HandledLineWipe wipe(line, len, m_requestReader, request);
    if (line == nullptr || len <= 2) return;
    // A line that would cost the window thread long to read is refused for the cost of counting its values.
    if (HoldsTooManyValues(std::string_view(line, static_cast<std::size_t>(len))) ||
        !m_requestReader.ReadRequest(line, len, request)) {
        LogUnparsableLine(s, len);
        return;
    }
    // Handlers read the tree during their call and keep none of it.
    const Json::Value& root = request;
    const int protocol = CProtoParseBase::GetProtocolID(root);
    if (InRange(protocol, 1001, 1999)) {
        m_quoteServer->SetQuoteReqData(protocol, root, s);
    } else if (InRange(protocol, 6003, 6999)) {
        m_hkTradeServer->SetTradeReqData(protocol, root, s);
    } else if (InRange(protocol, 7003, 7999)) {
        m_usTradeServer->SetTradeReqData(protocol, root, s);
    } else {
        SendProtocolError(s, protocol);
    }
}

// The line's text is never logged: a line broken by a stray line break leaves a fragment that holds a secret
// without its key.
void CPluginModule::LogUnparsableLine(SOCKET s, int len) {
    if (!AdmitApiLogLine(m_unparsableLog[s], kUnparsableLine, "unparsable lines",
                         ", socket=" + std::to_string(s)))
        return;
    WriteApiLog(std::string(kUnparsableLine) + " bufLen=" + std::to_string(len) + " Str=");
}

void CPluginModule::SendProtocolError(SOCKET s, int protocol) {
    const std::string text = MakeHeaderOnlyReply(protocol, 403, errtext::kProtocolCommand);
    if (text.empty()) return;
    m_network.SendData(s, text.data(), static_cast<int>(text.size()));
}
