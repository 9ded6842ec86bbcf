#pragma once
// The TCP server's buffer blocks and the pool that recycles the standard-size ones. Blocks are owned by
// TransDataBlock handles, whose deleter wipes what a receive left in a block and gives it back to its pool;
// the pool is thread-safe, so the network threads and the window thread all take and return blocks through
// it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "common/ThreadSafety.h"

// One buffer block of the TCP server, used for both directions.
struct TransDataInfo {
    std::int32_t id = 0;
    std::int32_t done = 0;      // sent, or taken by the window thread
    std::int32_t complete = 0;  // the I/O on it has finished
    std::int32_t posted = 0;    // handed to a send or receive in progress
    std::int32_t capacity = 0;
    std::int32_t length = 0;  // bytes of valid data
    // Bytes at the start of buffer that a receive filled and that are not wiped yet: a request line may
    // hold a secret anywhere, so they are wiped once taken, and at the latest when the block is given back.
    std::int32_t held = 0;
    std::unique_ptr<char[]> buffer;

    void WipeHeld();
};

class TransDataPool;

struct TransDataReturn {
    TransDataPool* pool = nullptr;
    void operator()(TransDataInfo* block) const;
};
using TransDataBlock = std::unique_ptr<TransDataInfo, TransDataReturn>;

class TransDataPool {
public:
    // Blocks of pooledCapacity bytes are kept for reuse, at most maxPooled of them; others are freed.
    TransDataPool(int pooledCapacity, std::size_t maxPooled);
    TransDataPool(const TransDataPool&) = delete;
    TransDataPool& operator=(const TransDataPool&) = delete;

    // A block with the id, the capacity and every flag and the length at 0; null when memory is short.
    TransDataBlock New(std::int32_t id, int capacity) EXCLUDES(m_lock);

private:
    friend struct TransDataReturn;
    void Give(TransDataInfo* block) EXCLUDES(m_lock);

    const int m_pooledCapacity;
    const std::size_t m_maxPooled;
    Mutex m_lock;
    std::vector<std::unique_ptr<TransDataInfo>> m_free GUARDED_BY(m_lock);
};
