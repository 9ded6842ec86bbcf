#pragma once
// Where the writer threads take their tasks from and report them done.
#include "tarvik/core/PoolTaskBase.h"

class IPoolTaskDispatcher {
public:
    virtual void GetTask(int workerIndex, IPoolTaskBase** out) = 0;
    // Takes the task back and frees it.
    virtual void OnTaskDone(int workerIndex, IPoolTaskBase* task, bool result) = 0;
    virtual ~IPoolTaskDispatcher() = default;
};
