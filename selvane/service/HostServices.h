#pragma once
#include "selvane/hostapi/GUID.h"
#include "selvane/hostapi/IHostCore.h"

// One service of the host by its interface id; null when the host has none.
template <typename Service>
Service* AskHostService(IHostCore* host, const GUID& id) {
    void* service = nullptr;
    host->GetInterface(&id, &service);
    return static_cast<Service*>(service);
}
