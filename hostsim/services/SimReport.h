#pragma once
// IHostReport of the simulated host: records every request report (plug-in GUID, protocol).
#include "hostsim/recording/CallRecorder.h"
#include "selvane/hostapi/IHostReport.h"

namespace hostsim {

class SimReport : public IHostReport {
public:
    explicit SimReport(CallRecorder& recorder);
    virtual ~SimReport() = default;

    int ReportRequest(const GUID* plugin, int protocol) override;

private:
    CallRecorder& m_recorder;
};

}  // namespace hostsim
