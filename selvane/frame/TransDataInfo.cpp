/*
 * Lends out buffer blocks and takes them back. New reuses a free block or allocates one; when the
 * handle lets go, TransDataReturn wipes the received bytes and Give keeps or frees the block. A
 * pool has to outlive its handles, since each holds a plain pointer to it.
 */
#include "selvane/frame/TransDataInfo.h"

#include <new>

#include "selvane/service/SecretText.h"

void TransDataInfo::WipeHeld() {
    if (held > 0) WipeSecretBytes(buffer.get(), static_cast<std::size_t>(held));
    held = 0;
}

void TransDataReturn::operator()(TransDataInfo* block) const {
    block->WipeHeld();
    if (pool != nullptr) {
        pool->Give(block);
    } else {
        delete block;
    }
}

TransDataPool::TransDataPool(int pooledCapacity, std::size_t maxPooled)
    : m_pooledCapacity(pooledCapacity), m_maxPooled(maxPooled) {}

TransDataBlock TransDataPool::New(std::int32_t id, int capacity) {
    std::unique_ptr<TransDataInfo> block;
    if (capacity == m_pooledCapacity) {
        MutexLock lock(m_lock);
        if (!m_free.empty()) {
            block = std::move(m_free.back());
            m_free.pop_back();
        }
    }
    if (block == nullptr) {
        block.reset(new (std::nothrow) TransDataInfo);
        if (block == nullptr) return TransDataBlock(nullptr, TransDataReturn{this});
        block->buffer.reset(new (std::nothrow) char[static_cast<std::size_t>(capacity)]);
        if (!block->buffer) return TransDataBlock(nullptr, TransDataReturn{this});
        block->capacity = capacity;
    }
    block->id = id;
    // A reused block still has the flags of its last use; held is already 0, as the deleter wiped
    // the block before giving it back.
    block->done = block->complete = block->posted = 0;
    block->length = 0;
    return TransDataBlock(block.release(), TransDataReturn{this});
}

void TransDataPool::Give(TransDataInfo* block) {
    // Declared before the lock, so a block that is not kept is freed only after the lock is
    // released.
    std::unique_ptr<TransDataInfo> owned(block);
    if (block->capacity != m_pooledCapacity) return;
    MutexLock lock(m_lock);
    if (m_free.size() < m_maxPooled) m_free.push_back(std::move(owned));
}
