#pragma once

#include <string>
#include <vector>

struct AssertRecord {
    std::string file;
    int line = 0;
    std::string condition;

    bool operator==(const AssertRecord&) const = default;
};

// Captures the failed checks reported through QvAssert_Log while it lives.
class AssertRecorder {
public:
    AssertRecorder();
    ~AssertRecorder();

    AssertRecorder(const AssertRecorder&) = delete;
    AssertRecorder& operator=(const AssertRecorder&) = delete;

    std::vector<AssertRecord> Records() const;
};
