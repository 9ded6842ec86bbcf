#include "hostsim/broker/StableList.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace hostsim {

void MapRoomPages(void* room, std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
    static const auto kPage = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(room);
    const std::uintptr_t first = (start + kPage - 1) / kPage * kPage;
    const std::uintptr_t end = (start + bytes) / kPage * kPage;
    // A kernel without the advice refuses it, and the pages are then mapped as they are touched.
    if (end > first) {
        madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
    }
#else
    (void)room;
    (void)bytes;
#endif
}

}  // namespace hostsim
