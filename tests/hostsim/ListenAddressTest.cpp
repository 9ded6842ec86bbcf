// Where vorn-host expects the plug-in to listen, read from the config.ini beside the library as the plug-in
// reads it, and how it finds its own listener.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "hostsim/app/ListenAddress.h"
#include "hostsim/app/ListenerProbe.h"
#include "support/FileBytes.h"
#include "support/FreePort.h"
#include "support/TestFolder.h"

namespace {

struct ResolveCase {
    const char* label;
    std::optional<std::string> configIni;  // beside the library; none when not given
    // The ip and port given on the command line, in that order and each optional; {} leaves both
    // to config.ini or the defaults.
    hostsim::ListenChoice choice;
    std::string ip;
    // Kept as text, so that a value such as 70000, which is no valid port, comes through
    // unchanged.
    std::string port;
};

class HostSimListenAddress : public ::testing::TestWithParam<ResolveCase> {};

TEST_P(HostSimListenAddress, ComesFromTheCommandLineThenTheLibrarysConfigThenTheDefaults) {
    const ResolveCase& c = GetParam();
    TestFolder folder;
    if (c.configIni) WriteFileBytes(folder / "config.ini", *c.configIni);
    // No library file is created in the folder: Resolve needs its path only to find the config.ini
    // beside it.
    const hostsim::ListenAddress address =
        hostsim::ListenAddress::Resolve(folder / "libselvane.so", c.choice);
    EXPECT_EQ(address.ip, c.ip);
    EXPECT_EQ(address.port, c.port);
    EXPECT_EQ(address.Text(), c.ip + ":" + c.port);
}

INSTANTIATE_TEST_SUITE_P(
    HostSim, HostSimListenAddress,
    ::testing::Values(
        ResolveCase{"NoConfigIni", std::nullopt, {}, "127.0.0.1", "11111"},
        ResolveCase{"BothKeys", "[selvane]\nport=2000\nip=127.0.0.2\n", {}, "127.0.0.2", "2000"},
        ResolveCase{
            "KeysInAnotherSectionDoNotCount", "[other]\nport=2000\nip=127.0.0.2\n", {}, "127.0.0.1", "11111"},
        ResolveCase{"BlankValuesAreTheDefaults", "[selvane]\nport=\nip=  \n", {}, "127.0.0.1", "11111"},
        ResolveCase{"QuotesAndBlanksAsTheIniReadTakesThem",
                    "[SELVANE]\r\nPort = \"2000\" \r\nip=127.0.0.2\r\n",
                    {},
                    "127.0.0.2",
                    "2000"},
        ResolveCase{
            "AValueThatCannotWorkIsKept", "[selvane]\nport=70000\nip=localhost\n", {}, "localhost", "70000"},
        ResolveCase{"AnIpCutWhereThePluginCutsIt",
                    "[selvane]\nip=127.000.000.0012345\n",
                    {},
                    "127.000.000.001",
                    "11111"},
        ResolveCase{"ThePortGivenWins",
                    "[selvane]\nport=2000\nip=127.0.0.2\n",
                    {std::nullopt, "3000"},
                    "127.0.0.2",
                    "3000"},
        ResolveCase{"TheIpGivenWins",
                    "[selvane]\nport=2000\nip=127.0.0.2\n",
                    {"127.0.0.3", std::nullopt},
                    "127.0.0.3",
                    "2000"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(HostSimListenerProbe, FindsOnlyAListeningSocketOfThisProcessOnThatAddress) {
    const auto [listening, port] = testsupport::BoundLoopbackSocket();
    // The helper's socket is only bound; this call makes it a listener, while the second socket
    // stays bound as the counterexample.
    ASSERT_EQ(listen(listening, 1), 0);
    const auto [boundOnly, otherPort] = testsupport::BoundLoopbackSocket();
    const std::string text = std::to_string(port);
    EXPECT_TRUE(hostsim::ProcessListensOn({"127.0.0.1", text}));
    // The port is compared as a number, so 02000 would match a listener on 2000.
    EXPECT_TRUE(hostsim::ProcessListensOn({"127.0.0.1", "0" + text})) << "as the plug-in reads the port";
    EXPECT_FALSE(hostsim::ProcessListensOn({"127.0.0.2", text})) << "another address";
    EXPECT_FALSE(hostsim::ProcessListensOn({"0.0.0.0", text}));
    EXPECT_FALSE(hostsim::ProcessListensOn({"127.0.0.1", std::to_string(otherPort)}))
        << "bound, not listening";
    EXPECT_FALSE(hostsim::ProcessListensOn({"localhost", text}));
    EXPECT_FALSE(hostsim::ProcessListensOn({"127.0.0.1", text + "x"}));
    // Cut to 16 bits this would be the same port again, as 2000 + 65536 = 67536 wraps to 2000; it
    // has to be rejected, not wrapped.
    EXPECT_FALSE(hostsim::ProcessListensOn({"127.0.0.1", std::to_string(port + 65536)}));
    // Closed before the last check, which shows that the probe looks at the sockets open now and
    // remembers no earlier answer.
    close(listening);
    close(boundOnly);
    EXPECT_FALSE(hostsim::ProcessListensOn({"127.0.0.1", text})) << "closed";
}

}  // namespace
