/*
 * Gathers failed checks through the QvAssert hook in one global list under a mutex; each new
 * recorder empties it, so two alive at once would disturb each other.
 */
#include "AssertRecorder.h"

#include <mutex>

#include "qvbase/QvAssert.h"

namespace {

std::mutex g_recordsLock;
std::vector<AssertRecord> g_records;

void Record(const char* file, int line, const char* condition) {
    std::lock_guard<std::mutex> guard(g_recordsLock);
    // Null becomes empty text, as std::string cannot be built from null.
    g_records.push_back({file != nullptr ? file : "", line, condition != nullptr ? condition : ""});
}

}  // namespace

AssertRecorder::AssertRecorder() {
    std::lock_guard<std::mutex> guard(g_recordsLock);
    g_records.clear();
    QvAssert_SetHook(&Record);
}

AssertRecorder::~AssertRecorder() {
    QvAssert_SetHook(nullptr);
}

std::vector<AssertRecord> AssertRecorder::Records() const {
    std::lock_guard<std::mutex> guard(g_recordsLock);
    return g_records;
}
