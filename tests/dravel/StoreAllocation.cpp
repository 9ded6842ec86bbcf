/*
 * Matching goes by size alone, so a nothrow allocation of sizeof(Data_Browser) bytes counts
 * whatever it is for, and a refused one stays uncounted.
 */
#include "StoreAllocation.h"

#include <atomic>
#include <cstddef>
#include <new>

#include "dravel/Data_Browser.h"

namespace {

std::atomic<int> g_storeAllocations{0};
std::atomic<bool> g_failStoreAllocations{false};

}  // namespace

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (size == sizeof(Data_Browser)) {
        if (g_failStoreAllocations.load()) {
            return nullptr;
        }
        g_storeAllocations.fetch_add(1);
    }
    try {
        // The throwing form is called because the nothrow form would enter this function again.
        return ::operator new(size);
    } catch (...) {
        return nullptr;
    }
}

int StoreAllocation::Count() {
    return g_storeAllocations.load();
}

void StoreAllocation::ResetCount() {
    g_storeAllocations.store(0);
}

void StoreAllocation::SetFailing(bool bFailing) {
    g_failStoreAllocations.store(bFailing);
}
