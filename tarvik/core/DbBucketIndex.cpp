/*
 * Numbers database paths under a lock in order of first appearance; the fifth distinct path has
 * position 4 and shares bucket 0 with the first.
 */
#include "tarvik/core/DbBucketIndex.h"

#include <mutex>
#include <unordered_map>

namespace {

struct BucketList {
    std::mutex lock;
    std::unordered_map<std::wstring, int> positions;  // path -> order of first appearance
};

BucketList& Paths() {
    static BucketList list;
    return list;
}

}  // namespace

int GetDbBucketIndex(const std::wstring& dbPath) {
    BucketList& list = Paths();
    std::lock_guard<std::mutex> guard(list.lock);
    // A known path keeps its position, as try_emplace leaves existing entries alone.
    auto found = list.positions.try_emplace(dbPath, static_cast<int>(list.positions.size())).first;
    return found->second % kDbBucketCount;
}
