#pragma once

// Watches the allocation of the shared-data store: the test binary replaces the nothrow operator new, counts
// the allocations the size of the store and can make them fail.
class StoreAllocation {
public:
    static int Count();
    static void ResetCount();
    static void SetFailing(bool bFailing);
};
