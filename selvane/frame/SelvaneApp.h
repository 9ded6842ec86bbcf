#pragma once

class CPluginModule;

// The library's application object: built when the library is loaded, destroyed when it is unloaded,
// when it deletes the plug-in object.
class CSelvaneApp {
public:
    CSelvaneApp();
    ~CSelvaneApp();

    bool InitInstance();
    int ExitInstance();
};

extern CPluginModule* g_pPluginModule;
