#pragma once
// Writing a whole buffer to a file descriptor, for the log files, debugger output and extracted archive
// entries. Any thread.
#include <cstddef>

namespace platform {

// Writes all size bytes, going on after a partial write or a signal; false when a write fails.
bool WriteAll(int fd, const char* data, std::size_t size);

}  // namespace platform
