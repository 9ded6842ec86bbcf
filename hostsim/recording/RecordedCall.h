#pragma once
// One call a plug-in made on the simulated host, as the call recorder keeps it.
#include <string>
#include <thread>
#include <vector>

#include "selvane/hostapi/GUID.h"

namespace hostsim {

struct RecordedCall {
    std::string operation;  // e.g. "IHostReport::ReportRequest"
    bool hasGuid = false;   // the call carried a GUID (plug-in or interface id)
    GUID guid{};
    std::vector<long long> numbers;  // the integer arguments, in order
    std::wstring text;               // the text argument, if any
    std::thread::id thread;
};

}  // namespace hostsim
