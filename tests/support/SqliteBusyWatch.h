#pragma once
// Tells a test when a connection of this process has found a database locked and begun to wait for it.
// SQLite's busy timeout waits through the sleep of its file-system layer; while a watch lives, the default
// layer is a copy of the usual one whose sleep is counted first. Only connections opened while a watch
// lives are watched; they keep the copy afterwards, which then only sleeps.
#include <sqlite3.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace testsupport {

class SqliteBusyWatch {
public:
    SqliteBusyWatch() : m_since(Sleeps()) { sqlite3_vfs_register(&Layer().vfs, 1); }
    ~SqliteBusyWatch() { sqlite3_vfs_register(Layer().base, 1); }
    SqliteBusyWatch(const SqliteBusyWatch&) = delete;
    SqliteBusyWatch& operator=(const SqliteBusyWatch&) = delete;

    // True once a connection has begun to wait for a lock since the watch was made.
    bool WaitForBusyWait(std::chrono::milliseconds timeout = std::chrono::seconds(5)) const {
        SleepLayer& layer = Layer();
        std::unique_lock guard(layer.lock);
        return layer.slept.wait_for(guard, timeout, [&] { return layer.sleeps > m_since; });
    }

private:
    struct SleepLayer {
        sqlite3_vfs vfs{};
        sqlite3_vfs* base = nullptr;
        std::mutex lock;
        std::condition_variable slept;
        std::uint64_t sleeps = 0;
    };

    // Never destroyed: connections opened through it may outlive every watch.
    static SleepLayer& Layer() {
        static SleepLayer* const layer = [] {
            auto* made = new SleepLayer;
            made->base = sqlite3_vfs_find(nullptr);
            made->vfs = *made->base;
            made->vfs.zName = "vorn-busy-watch";
            made->vfs.xSleep = &Sleep;
            return made;
        }();
        return *layer;
    }

    static std::uint64_t Sleeps() {
        SleepLayer& layer = Layer();
        const std::lock_guard guard(layer.lock);
        return layer.sleeps;
    }

    static int Sleep(sqlite3_vfs*, int microseconds) {
        SleepLayer& layer = Layer();
        {
            const std::lock_guard guard(layer.lock);
            ++layer.sleeps;
        }
        layer.slept.notify_all();
        return layer.base->xSleep(layer.base, microseconds);
    }

    std::uint64_t m_since;
};

}  // namespace testsupport
