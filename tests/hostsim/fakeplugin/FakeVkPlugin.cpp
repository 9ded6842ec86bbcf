// A stand-in plug-in for the host program's tests. It writes one line per event to the file descriptor
// named by VORN_FAKE_PLUGIN_FD: "Init main=<0|1> services=<five 0/1 flags>", "UnInit main=<0|1>". From Init
// to UnInit it listens where the "port" and "ip" lines of the config.ini beside it say (ip 127.0.0.1 when
// none is given), and nowhere when that file names no port.
#include <arpa/inet.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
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

// The value of a "key=value" line of the config.ini beside this library; empty when there is none.
std::string ConfigValue(const std::string& key) {
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&ConfigValue), &info) == 0 || info.dli_fname == nullptr) {
        return {};
    }
    std::string folder = info.dli_fname;
    folder.erase(folder.rfind('/') + 1);
    std::ifstream config(folder + "config.ini");
    std::string line;
    while (std::getline(config, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.rfind(key + "=", 0) == 0) {
            return line.substr(key.size() + 1);
        }
    }
    return {};
}

int Listen() {
    const std::string port = ConfigValue("port");
    const std::string ip = ConfigValue("ip");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(std::atoi(port.c_str())));
    if (port.empty() || inet_pton(AF_INET, ip.empty() ? "127.0.0.1" : ip.c_str(), &address.sin_addr) != 1) {
        return -1;
    }
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 1) != 0) {
        close(fd);
        return -1;
    }
    return fd;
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
        m_listener = Listen();
        WriteRecord(std::string("Init main=") + OnMainThread() + " services=" + services);
    }
    int UnInit() override {
        if (m_listener >= 0) {
            close(m_listener);
            m_listener = -1;
        }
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
    int m_listener = -1;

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
