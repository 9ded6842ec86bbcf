#pragma once
// The core object the simulated host gives to IVkPluginMoudle::Init: hands out its five services by GUID.
// Any service can be withheld, also while the plug-in runs. A caller that does not preset *out to null is
// reported on standard error and counted.
#include <array>
#include <atomic>

#include "hostsim/recording/CallRecorder.h"
#include "hostsim/services/HostService.h"
#include "selvane/hostapi/IHostCore.h"

namespace hostsim {

class SimHostCore : public IHostCore {
public:
    explicit SimHostCore(CallRecorder& recorder);
    virtual ~SimHostCore() = default;

    bool GetInterface(const GUID* interfaceId, void** out) override;

    void Provide(HostService service, void* object);
    void Withhold(HostService service, bool withheld);
    bool IsWithheld(HostService service) const;
    int PresetViolations() const { return m_presetViolations.load(); }

private:
    static std::size_t Index(HostService service) { return static_cast<std::size_t>(service); }

    CallRecorder& m_recorder;
    std::array<std::atomic<void*>, kHostServices.size()> m_services{};
    std::array<std::atomic<bool>, kHostServices.size()> m_withheld{};
    std::atomic<int> m_presetViolations{0};
};

}  // namespace hostsim
