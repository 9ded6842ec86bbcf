/*
 * Runs the host program as a separate process and checks what shows from outside: exit status,
 * stderr text and the records NextRecord yields. A table of bad command lines must end in status 1
 * or 2 with a message and no record. A good start must give an Init record and a listening line,
 * then after SIGTERM or SIGINT an UnInit record and status 0. The last test has a plug-in that
 * loads but opens no listener. Start comes first in each test, and the later waits carry timeouts,
 * so a hang shows as a failure.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include "support/FreePort.h"
#include "support/HostProcess.h"

namespace {

using namespace std::chrono_literals;

struct RefusedCase {
    const char* label;
    std::vector<std::string> args;
    // In the table below, 2 goes with a command line refused for its options, 1 with a library
    // that cannot be copied, loaded or used.
    int exitStatus;
    // Searched for anywhere in stderr, so a row may give a fragment; a row ending in a newline
    // also pins the end of the line.
    const char* message;
};

class HostSimProgramRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(HostSimProgramRefused, ExitsWithAClearMessage) {
    const RefusedCase& c = GetParam();
    HostProcess host;
    ASSERT_TRUE(host.Start(c.args));
    // WaitExit yields nullopt while the process still runs at the timeout, so a host that hangs
    // fails this comparison too.
    EXPECT_EQ(host.WaitExit(10s), c.exitStatus);
    EXPECT_NE(host.Stderr().find(c.message), std::string::npos) << host.Stderr();
    EXPECT_EQ(host.NextRecord(1s), std::nullopt);  // the plug-in never got Init
}

// The same missing path fails in two ways: alone it fails at loading, with --port at copying,
// since a given port makes the host work from a private copy of the library.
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
        RefusedCase{"UnknownOption", {"--listen", "11111"}, 2, "usage: vorn-host [--plugin PATH] [--seed N]"},
        RefusedCase{"MissingValue", {"--plugin"}, 2, "option --plugin needs a value"},
        RefusedCase{"BadSeed", {"--plugin", FAKE_PLUGIN_PATH, "--seed", "-3"}, 2, "--seed needs"},
        RefusedCase{"PortOutOfRange",
                    {"--plugin", FAKE_PLUGIN_PATH, "--port", "70000"},
                    2,
                    "vorn-host: --port needs a port number from 1 to 65535, not 70000\n"},
        RefusedCase{"IpNotAnAddress",
                    {"--plugin", FAKE_PLUGIN_PATH, "--ip", "localhost"},
                    2,
                    "vorn-host: --ip needs a dotted IPv4 address, not localhost\n"},
        RefusedCase{"MissingLibraryToCopy",
                    {"--plugin", "/nonexistent/libselvane.so", "--port", "11111"},
                    1,
                    "vorn-host: cannot copy the plug-in library /nonexistent/libselvane.so"}),
    [](const auto& info) { return std::string(info.param.label); });

class HostSimProgramRunning : public ::testing::TestWithParam<int> {};

// The fake plug-in listens where the config.ini beside its private copy says.
TEST_P(HostSimProgramRunning, InitOnMainThreadKeepsRunningAndStopsOnSignal) {
    HostProcess host;
    const std::string port = std::to_string(testsupport::FreeLoopbackPort());
    ASSERT_TRUE(host.Start({"--plugin", FAKE_PLUGIN_PATH, "--seed", "42", "--port", port}));
    EXPECT_EQ(host.NextRecord(20s), "Init main=1 services=11111");
    EXPECT_TRUE(host.WaitForStderr("vorn-host: listening on 127.0.0.1:" + port + "\n", 20s)) << host.Stderr();
    EXPECT_EQ(host.WaitExit(300ms), std::nullopt) << host.Stderr();

    // Taken before the signal is sent, so the 3 s bound covers UnInit and exit together; a stop
    // that took 5 s would pass both 10 s waits and fail only there.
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

// Without a config.ini beside it the fake plug-in listens nowhere, and writes no API log.
TEST(HostSimProgram, APlugInThatDoesNotListenIsUnloadedWithALineAndStatusOne) {
    HostProcess host;
    ASSERT_TRUE(host.Start({"--plugin", FAKE_PLUGIN_PATH}));
    EXPECT_EQ(host.NextRecord(20s), "Init main=1 services=11111");
    // No signal was sent: the host gives up by itself and still unloads the plug-in before it
    // exits.
    EXPECT_EQ(host.NextRecord(20s), "UnInit main=1");
    EXPECT_EQ(host.WaitExit(20s), 1) << host.Stderr();
    EXPECT_NE(host.Stderr().find(
                  "vorn-host: nothing listens on 127.0.0.1:11111: the plug-in's API log gives no reason\n"),
              std::string::npos)
        << host.Stderr();
    EXPECT_EQ(host.Stderr().find("running"), std::string::npos) << host.Stderr();
}

}  // namespace
