/*
 * Guards against a second instance with a non-blocking flock on a file whose path is fixed at
 * construction. Acquire opens and locks the file and keeps the descriptor in m_fd, which is also
 * the held flag; Release or the destructor gives it back.
 */
#include "platform/SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace platform {
namespace {

std::string LockFolder() {
    for (const char* variable : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
        const char* value = std::getenv(variable);
        // Only an absolute path is taken, so the lock does not depend on the current directory.
        if (value != nullptr && value[0] == '/') return value;
    }
    return "/tmp";
}

// The GUID text is a file name, never a path.
std::string FileNameOf(std::string text) {
    for (char& c : text) {
        if (c == '/' || c == '\0') c = '_';
    }
    return text.empty() ? std::string("_") : text;
}

}  // namespace

SingleInstance::SingleInstance(const std::string& guidText)
    : m_path(LockFolder() + "/" + FileNameOf(guidText) + ".lock") {}

SingleInstance::~SingleInstance() {
    Release();
}

SingleInstance::AcquireResult SingleInstance::Acquire() {
    if (IsHeld()) return AcquireResult::Held;
    int fd = open(m_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return AcquireResult::Failed;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Read before close, which may change errno.
        const bool heldElsewhere = errno == EWOULDBLOCK;
        close(fd);
        return heldElsewhere ? AcquireResult::HeldElsewhere : AcquireResult::Failed;
    }
    m_fd = fd;
    return AcquireResult::Held;
}

// The file itself stays on disk; the lock, not the file's existence, marks an instance.
void SingleInstance::Release() {
    if (!IsHeld()) return;
    flock(m_fd, LOCK_UN);
    close(m_fd);
    m_fd = -1;
}

}  // namespace platform
