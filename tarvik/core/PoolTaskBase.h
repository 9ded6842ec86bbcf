#pragma once
// One unit of work of the writer pool.
#include "tarvik/core/PoolTaskExecQuery.h"

inline constexpr int kPoolTaskKLine = 1;
inline constexpr int kPoolTaskExRight = 2;

class IPoolTaskBase {
public:
    virtual int GetType() = 0;
    virtual int GetTaskID() = 0;
    virtual bool Exec(IPoolTaskExecQuery* query) = 0;
    virtual bool IsDone() = 0;
    virtual ~IPoolTaskBase() = default;
};
