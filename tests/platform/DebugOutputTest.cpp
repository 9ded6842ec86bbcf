/*
 * Captures standard error to check what the debug output and message box functions print there.
 * The message box doesn't wait for a user: it prints one line and returns IDOK.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/DebugOutput.h"
#include "platform/MessageBox.h"

namespace {

TEST(DebugOutputTest, EachCallIsOneLineOnStandardError) {
    testing::internal::CaptureStderr();
    platform::OutputDebugString("CPluginNetwork::SendLoop - nErr != WSA_IO_PENDING !\n");
    platform::OutputDebugString(L"宽 text");
    // Null prints as an empty line. The first text brings its own line end and gets no second one.
    platform::OutputDebugString(static_cast<const char*>(nullptr));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "CPluginNetwork::SendLoop - nErr != WSA_IO_PENDING !\n宽 text\n\n");
}

TEST(DebugOutputTest, MessageBoxPrintsAndAnswersOk) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(platform::MessageBox(L"版本不符", L"Selvane"), platform::IDOK);
    // Without a caption the "caption: " prefix is left out.
    EXPECT_EQ(platform::MessageBox("plain", nullptr), platform::IDOK);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Selvane: 版本不符\nplain\n");
}

}  // namespace
