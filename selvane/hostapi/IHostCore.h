#pragma once
#include "selvane/hostapi/GUID.h"

// The host's core object, given to IVkPluginMoudle::Init. The caller presets *out to null; the host writes
// the service for that id into *out or leaves it null. The result is not used by the plug-in.
class IHostCore {
public:
    virtual bool GetInterface(const GUID* interfaceId, void** out) = 0;

protected:
    ~IHostCore() = default;
};
