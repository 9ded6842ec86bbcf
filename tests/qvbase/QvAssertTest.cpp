/*
 * Checks where an assertion report goes: to standard error by default, or to an installed hook
 * instead. The hook here writes its report to a global string, which the test compares after each
 * log call.
 */
#include <gtest/gtest.h>

#include <string>

#include "qvbase/QvAssert.h"

namespace {

std::string g_lastReport;

void RecordReport(const char* file, int line, const char* condition) {
    g_lastReport =
        std::string(file) + ":" + std::to_string(line) + ":" + (condition != nullptr ? condition : "-");
}

TEST(QvAssertTest, HookReplacesTheStandardErrorLineUntilRemoved) {
    EXPECT_EQ(QvAssert_SetHook(&RecordReport), nullptr);
    testing::internal::CaptureStderr();
    QvAssert_Log("Module.cpp", 12);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(g_lastReport, "Module.cpp:12:-");

    EXPECT_EQ(QvAssert_SetHook(nullptr), &RecordReport);
    testing::internal::CaptureStderr();
    QvAssert_Log("Module.cpp", 13, "p != NULL");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "QvAssert failed: Module.cpp(13): p != NULL\n");
    EXPECT_EQ(g_lastReport, "Module.cpp:12:-");
}

TEST(QvAssertTest, LineWithoutConditionStillNamesFileAndLine) {
    testing::internal::CaptureStderr();
    QvAssert_Log("Module.cpp", 7);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "QvAssert failed: Module.cpp(7)\n");
}

}  // namespace
