#pragma once
// Where the plug-in listens, as vorn-host works it out before loading it: the keys "ip" and "port" of
// section "selvane" of the config.ini beside the library, read as the plug-in reads them, each replaced by
// the command line's --ip or --port when given. Texts, since a value read from the file may be one that
// cannot work; the plug-in then says why in its API log. Main thread.
#include <optional>
#include <string>

namespace hostsim {

// The keys given on the command line.
struct ListenChoice {
    std::optional<std::string> ip;
    std::optional<std::string> port;

    bool Any() const { return ip.has_value() || port.has_value(); }
};

struct ListenAddress {
    static constexpr const char* kDefaultIp = "127.0.0.1";
    static constexpr const char* kDefaultPort = "11111";

    std::string ip;
    std::string port;

    // Each key as chosen, else from the config.ini beside the library at libraryPath (when it has the key
    // with a value), else the default.
    static ListenAddress Resolve(const std::string& libraryPath, const ListenChoice& choice);
    // "ip:port".
    std::string Text() const { return ip + ":" + port; }
};

}  // namespace hostsim
