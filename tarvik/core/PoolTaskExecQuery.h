#pragma once
// What a running write task may ask its writer thread.

class IPoolTaskExecQuery {
public:
    virtual bool IsStop() = 0;

protected:
    ~IPoolTaskExecQuery() = default;
};
