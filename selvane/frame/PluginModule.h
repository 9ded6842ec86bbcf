#pragma once
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/WinTypes.h"
#include "selvane/codecs/JsonReader.h"
#include "selvane/frame/LineFramer.h"
#include "selvane/frame/LogLineLimiter.h"
#include "selvane/frame/MsgHandler.h"
#include "selvane/frame/PluginNetwork.h"
#include "selvane/hostapi/IPluginNetEvent.h"
#include "selvane/hostapi/IVkPluginMoudle.h"

class IHostCore;
class CPluginQuoteServer;
class CPluginHKTradeServer;
class CPluginUSTradeServer;

// The one plug-in object the host drives. It owns the three services, the TCP server and the module's
// message window, and brings network events onto the window thread (the thread that called Init).
class CPluginModule : public IVkPluginMoudle, public IPluginNetEvent, public CMsgHandlerEventInterface {
public:
    static constexpr int MSG_EVENT_SOCKET_RECV = 984;
    static constexpr int MSG_EVENT_SOCKET_CLOSED = 986;
    static constexpr int kInterfaceVersion = 125;

    CPluginModule();
    ~CPluginModule() override;

    // IVkPluginMoudle
    void Init(IHostCore* host) override;
    int UnInit() override;
    const wchar_t* GetName() override;
    GUID GetGUID() override;
    int ShowDialog(void* parent) override;
    void GetQuoteInfoCallback(void** out) override;
    void GetQuoteKLCallback(void** out) override;
    void GetTradeCallBack_HK(void** out) override;
    void GetTradeCallBack_US(void** out) override;

    // IPluginNetEvent (network threads)
    void OnRecv(SOCKET s) override;
    void OnSend(SOCKET s) override;
    void OnClose(SOCKET s) override;

    // CMsgHandlerEventInterface (window thread)
    void OnMsgEvent(int event, int param1, int param2) override;

    // For tests: the TCP server's bound port.
    int GetListenPort() const { return m_network.GetListenPort(); }

private:
    void DeliverNetworkEvent(int event, SOCKET s);
    void ProcessRecvData(SOCKET s);
    void ParseRecvData(SOCKET s, const char* line, int len);
    void LogUnparsableLine(SOCKET s, int len);
    void SendProtocolError(SOCKET s, int protocol);

    IHostCore* m_pHostCore = nullptr;
    // The services, made with the module and ended with it; held by pointer so that this header does not
    // bring in every handler and codec.
    std::unique_ptr<CPluginQuoteServer> m_quoteServer;
    std::unique_ptr<CPluginHKTradeServer> m_hkTradeServer;
    std::unique_ptr<CPluginUSTradeServer> m_usTradeServer;
    CMsgHandler m_msgHandler;
    CPluginNetwork m_network;
    CLineFramer m_lineFramer;
    std::unordered_map<SOCKET, CLogLineLimiter> m_unparsableLog;  // per connection, dropped at its close
    std::string m_recvScratch;  // reused for every received block, wiped after each
    JsonReader m_requestReader;
};
