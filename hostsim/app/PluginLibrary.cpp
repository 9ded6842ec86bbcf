/*
 * Load opens the library, calls its exported entry function and stores the object only when each
 * check has passed; a failed step goes through Fail, which closes the library again. Module is
 * therefore non-null only while a checked library is open.
 */
#include "hostsim/app/PluginLibrary.h"

#include <dlfcn.h>

namespace hostsim {

namespace {
std::string LastDlError() {
    const char* text = dlerror();
    return text == nullptr ? std::string("unknown error") : std::string(text);
}
}  // namespace

PluginLibrary::~PluginLibrary() {
    Unload();
}

bool PluginLibrary::Fail(std::string& error, const std::string& reason) {
    // The reason was built before this call, so closing the library cannot disturb the dlerror
    // text.
    error = reason;
    Unload();
    return false;
}

bool PluginLibrary::Load(const std::string& path, std::string& error) {
    Unload();
    m_handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (m_handle == nullptr) {
        return Fail(error, "cannot load the plug-in library " + path + ": " + LastDlError());
    }
    auto entry = reinterpret_cast<GetVkPluginMoudleFn>(dlsym(m_handle, VK_PLUGIN_EXPORT_NAME));
    if (entry == nullptr) {
        return Fail(error, "the library " + path + " does not export " + VK_PLUGIN_EXPORT_NAME);
    }
    // Stays 0 if the entry function does not set it. It is checked before the object, so that a
    // version mismatch is named as such.
    int version = 0;
    IVkPluginMoudle* module = entry(&version);
    if (version != VK_PLUGIN_INTERFACE_VERSION) {
        return Fail(error, "the plug-in " + path + " reports interface version " + std::to_string(version) +
                               ", this host needs " + std::to_string(VK_PLUGIN_INTERFACE_VERSION));
    }
    if (module == nullptr) {
        return Fail(error, "the plug-in " + path + " returned no plug-in object");
    }
    m_module = module;
    return true;
}

void PluginLibrary::Unload() {
    // Cleared first, as the object's code goes with the library. A second call finds no handle and
    // does nothing.
    m_module = nullptr;
    if (m_handle != nullptr) {
        dlclose(m_handle);
        m_handle = nullptr;
    }
}

}  // namespace hostsim
