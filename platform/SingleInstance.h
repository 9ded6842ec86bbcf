#pragma once
// Process-wide single-instance guard: an exclusive lock on a file named after a GUID text, kept in
// $XDG_RUNTIME_DIR (else the temp folder). The lock goes with the object or with the process.
#include <string>

namespace platform {

class SingleInstance {
public:
    explicit SingleInstance(const std::string& guidText);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    enum class AcquireResult {
        Held,           // this object holds the lock (repeated calls once held, too)
        HeldElsewhere,  // another holder has it
        Failed,         // the lock file cannot be opened or locked
    };
    AcquireResult Acquire();
    void Release();
    bool IsHeld() const { return m_fd >= 0; }
    const std::string& LockFilePath() const { return m_path; }

private:
    std::string m_path;
    int m_fd = -1;
};

}  // namespace platform
