#include "hostsim/app/HostCommandLine.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace hostsim {

namespace {
bool ParseSeed(const std::string& text, std::uint64_t& seed) {
    if (text.empty() || text[0] < '0' || text[0] > '9') {
        return false;
    }
    errno = 0;
    char* end = nullptr;
    unsigned long long value = std::strtoull(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0') {
        return false;
    }
    seed = value;
    return true;
}
}  // namespace

std::string HostCommandLine::ProgramFolder() {
    char path[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length <= 0) {
        return ".";
    }
    std::string exe(path, static_cast<std::size_t>(length));
    std::size_t slash = exe.rfind('/');
    return slash == std::string::npos ? std::string(".") : exe.substr(0, slash);
}

bool HostCommandLine::Parse(const std::vector<std::string>& args, std::string& error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& option = args[i];
        if (option == "--help" || option == "-h") {
            m_help = true;
            continue;
        }
        if (option != "--plugin" && option != "--seed") {
            error = "unknown option " + option;
            return false;
        }
        if (i + 1 >= args.size()) {
            error = "option " + option + " needs a value";
            return false;
        }
        const std::string& value = args[++i];
        if (option == "--plugin") {
            m_pluginPath = value;
        } else if (!ParseSeed(value, m_seed)) {
            error = "--seed needs a non-negative whole number, not " + value;
            return false;
        }
    }
    if (m_pluginPath.empty()) {
        m_pluginPath = ProgramFolder() + "/" + kDefaultPlugin;
    }
    return true;
}

}  // namespace hostsim
