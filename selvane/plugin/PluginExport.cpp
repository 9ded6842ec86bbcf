// The library's only export.
#include "selvane/frame/PluginModule.h"
#include "selvane/frame/SelvaneApp.h"

namespace {
CSelvaneApp theApp;
}

extern "C" __attribute__((visibility("default"))) IVkPluginMoudle* GetVkPluginMoudle(int* version) {
    if (g_pPluginModule == nullptr) g_pPluginModule = new CPluginModule;
    // Written on each call, not just the first; a caller passing null still gets the object,
    // without the version.
    if (version != nullptr) *version = CPluginModule::kInterfaceVersion;
    return g_pPluginModule;
}
