#pragma once
#include "selvane/hostapi/GUID.h"

// Told once for every request a server dispatches; the result is not used.
class IHostReport {
public:
    virtual int ReportRequest(const GUID* plugin, int protocol) = 0;

protected:
    ~IHostReport() = default;
};
