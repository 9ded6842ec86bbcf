/*
 * Serves lookups by GUID from two arrays of atomics indexed by HostService, one of object pointers
 * and one of withheld flags, so services can be provided or held back while other threads look
 * them up.
 */
#include "hostsim/services/SimHostCore.h"

#include <cstdio>

#include "hostsim/recording/CallNote.h"

namespace hostsim {

SimHostCore::SimHostCore(CallRecorder& recorder) : m_recorder(recorder) {}

void SimHostCore::Provide(HostService service, void* object) {
    m_services[Index(service)].store(object);
}

void SimHostCore::Withhold(HostService service, bool withheld) {
    m_withheld[Index(service)].store(withheld);
}

bool SimHostCore::IsWithheld(HostService service) const {
    return m_withheld[Index(service)].load();
}

bool SimHostCore::GetInterface(const GUID* interfaceId, void** out) {
    NoteCall(m_recorder, "IHostCore::GetInterface", {}, interfaceId);
    if (interfaceId == nullptr || out == nullptr) {
        return false;
    }
    if (*out != nullptr) {
        ++m_presetViolations;
        std::fprintf(stderr, "vorn-host: IHostCore::GetInterface called with *out not preset to null\n");
    }
    for (const HostServiceId& known : kHostServices) {
        if (known.id == *interfaceId && !IsWithheld(known.service)) {
            *out = m_services[Index(known.service)].load();
            // A service that was never provided loads null and fails too, but unlike a withheld
            // one it overwrites *out.
            return *out != nullptr;
        }
    }
    return false;
}

}  // namespace hostsim
