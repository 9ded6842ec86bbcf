#include <gtest/gtest.h>
#include <signal.h>

#include "support/HostProcess.h"

namespace {

using namespace std::chrono_literals;

struct RefusedCase {
    const char* label;
    std::vector<std::string> args;
    int exitStatus;
    const char* message;
};

class HostSimProgramRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(HostSimProgramRefused, ExitsWithAClearMessage) {
    const RefusedCase& c = GetParam();
    HostProcess host;
    ASSERT_TRUE(host.Start(c.args));
    EXPECT_EQ(host.WaitExit(10s), c.exitStatus);
    EXPECT_NE(host.Stderr().find(c.message), std::string::npos) << host.Stderr();
    EXPECT_EQ(host.NextRecord(1s), std::nullopt);  // the plug-in never got Init
}

INSTANTIATE_TEST_SUITE_P(
    HostSim, HostSimProgramRefused,
    ::testing::Values(
        RefusedCase{"MissingFile",
                    {"--plugin", "/nonexistent/libselvane.so"},
                    1,
                    "vorn-host: cannot load the plug-in library /nonexistent/libselvane.so"},
        RefusedCase{"NoExport", {"--plugin", FAKE_NOEXPORT_PATH}, 1, "does not export GetVkPluginMoudle"},
        RefusedCase{"WrongVersion",
                    {"--plugin", FAKE_PLUGIN_V124_PATH},
                    1,
                    "reports interface version 124, this host needs 125"},
        RefusedCase{"UnknownOption", {"--port", "11111"}, 2, "usage: vorn-host [--plugin PATH] [--seed N]"},
        RefusedCase{"MissingValue", {"--plugin"}, 2, "option --plugin needs a value"},
        RefusedCase{"BadSeed", {"--plugin", FAKE_PLUGIN_PATH, "--seed", "-3"}, 2, "--seed needs"}),
    [](const auto& info) { return std::string(info.param.label); });

class HostSimProgramRunning : public ::testing::TestWithParam<int> {};

TEST_P(HostSimProgramRunning, InitOnMainThreadKeepsRunningAndStopsOnSignal) {
    HostProcess host;
    ASSERT_TRUE(host.Start({"--plugin", FAKE_PLUGIN_PATH, "--seed", "42"}));
    EXPECT_EQ(host.NextRecord(20s), "Init main=1 services=11111");
    EXPECT_EQ(host.WaitExit(300ms), std::nullopt) << host.Stderr();

    auto signalled = std::chrono::steady_clock::now();
    ASSERT_TRUE(host.Signal(GetParam()));
    EXPECT_EQ(host.NextRecord(10s), "UnInit main=1");
    EXPECT_EQ(host.WaitExit(10s), 0) << host.Stderr();
    EXPECT_LT(std::chrono::steady_clock::now() - signalled, 3s);
    EXPECT_EQ(host.NextRecord(1s), std::nullopt);  // nothing after UnInit
    EXPECT_NE(host.Stderr().find("vorn-host: stopped"), std::string::npos) << host.Stderr();
}

INSTANTIATE_TEST_SUITE_P(HostSim, HostSimProgramRunning, ::testing::Values(SIGTERM, SIGINT),
                         [](const auto& info) { return info.param == SIGTERM ? "SIGTERM" : "SIGINT"; });

}  // namespace
