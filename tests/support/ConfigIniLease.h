#pragma once
// For test programs that link the TCP server in: it reads config.ini beside its own module, here the test
// program. Test processes run in parallel, so each writes the file with a free port of its own and holds a
// lock on it until its server has read it (CPluginNetwork::Start returns once the listener is set up).
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "platform/Folders.h"
#include "support/FreePort.h"

namespace testsupport {

class ConfigIniLease {
public:
    ConfigIniLease() {
        const std::string folder = platform::GetProgramDirectory();
        m_lock = open((folder + "config.ini.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        flock(m_lock, LOCK_EX);
        m_port = FreeLoopbackPort();
        std::ofstream(folder + "config.ini") << "[selvane]\nport=" << m_port << "\n";
    }
    ~ConfigIniLease() {
        flock(m_lock, LOCK_UN);
        close(m_lock);
    }
    ConfigIniLease(const ConfigIniLease&) = delete;
    ConfigIniLease& operator=(const ConfigIniLease&) = delete;

    int Port() const { return m_port; }

private:
    int m_lock = -1;
    int m_port = 0;
};

}  // namespace testsupport
