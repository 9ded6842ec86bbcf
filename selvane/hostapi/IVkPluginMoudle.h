#pragma once
#include "selvane/hostapi/GUID.h"
#include "selvane/hostapi/IHostCore.h"

// The plug-in object the host drives. The host calls it through its virtual table, so the order of the
// operations is part of the contract.
class IVkPluginMoudle {
public:
    virtual void Init(IHostCore* host) = 0;
    virtual int UnInit() = 0;
    virtual const wchar_t* GetName() = 0;
    virtual GUID GetGUID() = 0;
    virtual int ShowDialog(void* parent) = 0;
    virtual void GetQuoteInfoCallback(void** out) = 0;
    virtual void GetQuoteKLCallback(void** out) = 0;
    virtual void GetTradeCallBack_HK(void** out) = 0;
    virtual void GetTradeCallBack_US(void** out) = 0;
    virtual ~IVkPluginMoudle() = default;
};

// The library's only export: creates the plug-in object on the first call, writes the interface version.
extern "C" __attribute__((visibility("default"))) IVkPluginMoudle* GetVkPluginMoudle(int* version);

using GetVkPluginMoudleFn = IVkPluginMoudle* (*)(int* version);
inline constexpr const char* VK_PLUGIN_EXPORT_NAME = "GetVkPluginMoudle";
