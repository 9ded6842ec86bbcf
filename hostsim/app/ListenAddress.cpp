#include "hostsim/app/ListenAddress.h"

#include "platform/IniFile.h"

namespace hostsim {

namespace {

constexpr const char* kSection = "selvane";
// The room the plug-in reads each value into, so that a long value is cut where the plug-in cuts it.
constexpr unsigned kPortRoom = 64;
constexpr unsigned kIpRoom = 16;

std::string FolderOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

std::string ReadKey(const std::string& config, const char* key, unsigned room, const char* fallback) {
    std::string value(room, '\0');
    value.resize(platform::GetPrivateProfileString(kSection, key, "", value.data(), room, config.c_str()));
    return value.empty() ? std::string(fallback) : value;
}

}  // namespace

ListenAddress ListenAddress::Resolve(const std::string& libraryPath, const ListenChoice& choice) {
    const std::string config = FolderOf(libraryPath) + "config.ini";
    ListenAddress address;
    address.ip = choice.ip ? *choice.ip : ReadKey(config, "ip", kIpRoom, kDefaultIp);
    address.port = choice.port ? *choice.port : ReadKey(config, "port", kPortRoom, kDefaultPort);
    return address;
}

}  // namespace hostsim
