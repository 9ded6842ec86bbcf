#pragma once
// The plug-in's API log ($XDG_DATA_HOME/vorn/1.0/logs/Vorn_API_<yyyymmdd>.txt) as vorn-host reads it to say
// why nothing listens. Made before Init, it notes how long each API log file is, so that only what this run
// appended is searched. Main thread.
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "hostsim/app/ListenAddress.h"

namespace hostsim {

class ApiLogMark {
public:
    ApiLogMark();

    // What the last line written since the mark about failing to listen on this address gives as the
    // reason (what failed and the system's error text); nothing when there is none.
    std::optional<std::string> ListenFailure(const ListenAddress& address) const;

private:
    std::map<std::string, std::uintmax_t> FileSizes() const;

    std::string m_folder;
    std::map<std::string, std::uintmax_t> m_marked;  // path -> size at the mark
};

}  // namespace hostsim
