/*
 * Reports a failed check to an installed hook or, without one, as a line on standard error.
 */
#include "qvbase/QvAssert.h"

#include <atomic>
#include <cstdio>

namespace {

constinit std::atomic<QvAssertHook> g_hook{nullptr};

const char* TextOrEmpty(const char* text) {
    return text != nullptr ? text : "";
}

}  // namespace

void QvAssert_Log(const char* file, int line, const char* condition) {
    // Loaded once, so that a concurrent QvAssert_SetHook cannot turn the pointer null between the
    // test and the call.
    QvAssertHook hook = g_hook.load(std::memory_order_acquire);
    if (hook != nullptr) {
        hook(file, line, condition);
        return;
    }
    if (condition == nullptr) {
        std::fprintf(stderr, "QvAssert failed: %s(%d)\n", TextOrEmpty(file), line);
        return;
    }
    std::fprintf(stderr, "QvAssert failed: %s(%d): %s\n", TextOrEmpty(file), line, condition);
}

QvAssertHook QvAssert_SetHook(QvAssertHook hook) {
    return g_hook.exchange(hook, std::memory_order_acq_rel);
}
