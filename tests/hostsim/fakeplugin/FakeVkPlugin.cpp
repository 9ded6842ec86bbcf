// A stand-in plug-in for the host program's tests. It writes one line per event to the file descriptor
// named by VORN_FAKE_PLUGIN_FD: "Init main=<0|1> services=<five 0/1 flags>", "UnInit main=<0|1>".
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "selvane/hostapi/IVkPluginMoudle.h"

#ifndef FAKE_PLUGIN_VERSION
#define FAKE_PLUGIN_VERSION 125
#endif

namespace {

void WriteRecord(const std::string& line) {
    const char* fdText = std::getenv("VORN_FAKE_PLUGIN_FD");
    if (fdText == nullptr) {
        return;
    }
    std::string text = line + "\n";
    ssize_t written = write(std::atoi(fdText), text.data(), text.size());
    (void)written;
}

char OnMainThread() {
    return syscall(SYS_gettid) == getpid() ? '1' : '0';
}

char Offered(IHostCore* host, const GUID& id) {
    void* service = nullptr;
    host->GetInterface(&id, &service);
    return service != nullptr ? '1' : '0';
}

class FakeVkPlugin : public IVkPluginMoudle {
public:
    void Init(IHostCore* host) override {
        std::string services;
        for (const GUID* id : {&IID_IHostQuoteData, &IID_IHostQuoteRequest, &IID_IHostReport,
                               &IID_IHostTrade_HK, &IID_IHostTrade_US}) {
            services += host == nullptr ? '0' : Offered(host, *id);
        }
        WriteRecord(std::string("Init main=") + OnMainThread() + " services=" + services);
    }
    int UnInit() override {
        WriteRecord(std::string("UnInit main=") + OnMainThread());
        return 0;
    }
    const wchar_t* GetName() override { return L"FakeVkPlugin"; }
    GUID GetGUID() override { return PLUGIN_GUID_SELVANE; }
    int ShowDialog(void*) override { return 1; }
    void GetQuoteInfoCallback(void** out) override { Clear(out); }
    void GetQuoteKLCallback(void** out) override { Clear(out); }
    void GetTradeCallBack_HK(void** out) override { Clear(out); }
    void GetTradeCallBack_US(void** out) override { Clear(out); }

private:
    static void Clear(void** out) {
        if (out != nullptr) {
            *out = nullptr;
        }
    }
};

FakeVkPlugin g_plugin;

}  // namespace

extern "C" __attribute__((visibility("default"))) IVkPluginMoudle* GetVkPluginMoudle(int* version) {
    *version = FAKE_PLUGIN_VERSION;
    return &g_plugin;
}
