#pragma once
// A plug-in library loaded with dlopen: finds GetVkPluginMoudle, checks the interface version and hands out
// the plug-in object. Unloading is explicit (or at destruction).
#include <string>

#include "selvane/hostapi/IVkPluginMoudle.h"

namespace hostsim {

class PluginLibrary {
public:
    PluginLibrary() = default;
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;
    ~PluginLibrary();

    // false with a one-line reason in error when the file does not load, lacks the export, returns no object
    // or reports another interface version; the library is then unloaded again.
    bool Load(const std::string& path, std::string& error);
    void Unload();

    IVkPluginMoudle* Module() const { return m_module; }
    bool IsLoaded() const { return m_handle != nullptr; }

private:
    bool Fail(std::string& error, const std::string& reason);

    void* m_handle = nullptr;
    IVkPluginMoudle* m_module = nullptr;
};

}  // namespace hostsim
