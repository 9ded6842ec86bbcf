#include "selvane/frame/SelvaneApp.h"

#include "selvane/frame/PluginModule.h"

CPluginModule* g_pPluginModule = nullptr;

CSelvaneApp::CSelvaneApp() {
    InitInstance();
}

CSelvaneApp::~CSelvaneApp() {
    ExitInstance();
}

// Sockets need no library start on this platform, so loading cannot fail here.
bool CSelvaneApp::InitInstance() {
    return true;
}

int CSelvaneApp::ExitInstance() {
    delete g_pPluginModule;
    g_pPluginModule = nullptr;
    return 0;
}
