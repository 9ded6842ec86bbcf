// vorn-host with the built plug-in: where it has the plug-in listen (--port, --ip, the config.ini beside the
// library, the defaults), the line that says so, the folder of the library left as it was, and the line and
// exit status when nothing listens.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/HostProcess.h"
#include "LibraryFolder.h"
#include "support/ApiText.h"
#include "support/FreePort.h"
#include "support/TcpClient.h"

namespace {

using namespace std::chrono_literals;

// Loading the plug-in under the sanitizers on a loaded machine is slow.
constexpr auto kStartTime = 60s;

// Builds the arguments for vorn-host: fixed ones first, then the case's own with the port marks
// filled in. With ports 40001 and 40002, "--port", "{B}" becomes "--port", "40002". The library
// path is passed on as it is.
std::vector<std::string> ArgsWithPorts(const std::vector<std::string>& args, std::pair<int, int> ports,
                                       const std::string& library) {
    std::vector<std::string> filled = {"--plugin", library, "--tick-ms", "0", "--heartbeat-ms", "0"};
    for (const std::string& arg : args) filled.push_back(WithPorts(arg, ports));
    return filled;
}

// False for a missing folder as well as for a full one. The directory check must come first, since
// is_empty throws when the path does not exist.
bool IsEmptyFolder(const std::string& path) {
    return std::filesystem::is_directory(path) && std::filesystem::is_empty(path);
}

struct ListenCase {
    const char* name;
    std::optional<std::string> configIni;  // beside the library; {A} is the first free port
    std::vector<std::string> args;         // {B} is the second free port
    const char* ip;                        // where the plug-in listens then
    const char* port;                      // {A} or {B}
    bool copied;                           // vorn-host runs a private copy of the library
};

class HostSimProgramListens : public ::testing::TestWithParam<ListenCase> {};

// Starts the real program, talks to the plug-in over TCP, stops the program with a signal, and
// compares the library's folder with its first state both while the program runs and after it has
// ended.
TEST_P(HostSimProgramListens, WhereItIsToldSaysSoAndLeavesTheLibrarysFolderAsItWas) {
    const ListenCase& c = GetParam();
    // Chosen before the folder is built, because the numbers go into the text of its config.ini as
    // well as into the arguments.
    const auto ports = testsupport::TwoFreeLoopbackPorts();
    // The explicit std::optional gives both branches a common type; a plain string and nullopt
    // have none. With nullopt the case runs without a config.ini.
    LibraryFolder library(c.configIni ? std::optional(WithPorts(*c.configIni, ports)) : std::nullopt);
    // Taken after the config.ini is in place, so the file the test put there does not count as a
    // change.
    const auto before = library.Contents();
    const std::string address = std::string(c.ip) + ":" + WithPorts(c.port, ports);

    HostProcess host;
    ASSERT_TRUE(host.Start(ArgsWithPorts(c.args, ports, library.Library())));
    // The newline is part of the text waited for, so port 4000 cannot match a line that says
    // 40001. Waiting here also keeps the client from connecting before the plug-in listens.
    ASSERT_TRUE(host.WaitForStderr("vorn-host: listening on " + address + "\n", kStartTime)) << host.Stderr();
    testsupport::TcpClient client(c.ip, std::stoi(WithPorts(c.port, ports)));
    ASSERT_TRUE(client.Connected()) << address;
    client.Send(e2e::Request403(9999) + "\r\n");
    // A reply to this very request shows that the plug-in is serving the address, where an
    // accepted connection alone would only show an open port.
    EXPECT_EQ(client.ReadMessage(10s), e2e::Reply403(9999));
    EXPECT_EQ(e2e::CountOf(host.Stderr(), "vorn-host: listening on "), 1u) << host.Stderr();
    // Checked while the program still runs, as the copy is gone later. A case with neither --port
    // nor --ip must leave the temporary folder empty, which shows that the library was loaded from
    // its own place.
    EXPECT_EQ(IsEmptyFolder(host.TempFolder()), !c.copied) << "a copy only when told where to listen";
    EXPECT_EQ(library.Contents(), before);

    // SIGTERM must lead to an orderly stop: status 0, and time enough to clean up the temporary
    // folder.
    ASSERT_TRUE(host.Signal(SIGTERM));
    EXPECT_EQ(host.WaitExit(kStartTime), 0) << host.Stderr();
    EXPECT_TRUE(IsEmptyFolder(host.TempFolder())) << "the copy is removed at the end";
    EXPECT_EQ(library.Contents(), before);
}

// 127.0.0.0/8 is all loopback: 127.0.0.2 and 127.0.0.3 tell the command line's address from the file's.
INSTANTIATE_TEST_SUITE_P(HostSim, HostSimProgramListens,
                         ::testing::Values(ListenCase{"PortAndIpGivenWinOverTheLibrarysConfig",
                                                      "[selvane]\nport={A}\nip=127.0.0.2\n",
                                                      {"--port", "{B}", "--ip", "127.0.0.3"},
                                                      "127.0.0.3",
                                                      "{B}",
                                                      true},
                                           ListenCase{"PortGivenIpFromTheLibrarysConfig",
                                                      "[selvane]\nport={A}\nip=127.0.0.2\n",
                                                      {"--port", "{B}"},
                                                      "127.0.0.2",
                                                      "{B}",
                                                      true},
                                           ListenCase{"IpGivenPortFromTheLibrarysConfig",
                                                      "[selvane]\nport={A}\n",
                                                      {"--ip", "127.0.0.3"},
                                                      "127.0.0.3",
                                                      "{A}",
                                                      true},
                                           ListenCase{"PortGivenWithoutAConfigIniTheDefaultIp",
                                                      std::nullopt,
                                                      {"--port", "{B}"},
                                                      "127.0.0.1",
                                                      "{B}",
                                                      true},
                                           ListenCase{"NothingGivenTheLibrarysOwnConfigIni",
                                                      "[selvane]\nport={A}\nip=127.0.0.2\n",
                                                      {},
                                                      "127.0.0.2",
                                                      "{A}",
                                                      false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A setting the plug-in cannot listen on, and the full line expected, with the port marks still to
// be filled in.
struct CannotListenCase {
    const char* name;
    std::optional<std::string> configIni;  // beside the library; {A} is a free port
    std::vector<std::string> args;
    bool portTaken;    // the test listens on 127.0.0.1:{A} itself
    const char* line;  // what vorn-host says
};

// A loopback port this test listens on itself, so that the plug-in cannot.
class TakenPort {
public:
    // A constructor cannot use gtest's fatal assertions, so a failed listen is reported as port 0
    // and the test checks for that.
    TakenPort() {
        const auto [fd, port] = testsupport::BoundLoopbackSocket();
        m_fd = fd;
        m_port = listen(fd, 1) == 0 ? port : 0;
    }
    // Closing the socket gives the port back, so the object has to outlive the program under test.
    ~TakenPort() { close(m_fd); }
    // The object owns its descriptor; a copy would close the same one a second time.
    TakenPort(const TakenPort&) = delete;
    TakenPort& operator=(const TakenPort&) = delete;

    int Port() const { return m_port; }

private:
    int m_fd = -1;
    int m_port = 0;
};

class HostSimProgramCannotListen : public ::testing::TestWithParam<CannotListenCase> {};

// Expects the program to give up by itself: no signal is sent, and the output is examined after
// the exit, when it is complete.
TEST_P(HostSimProgramCannotListen, SaysWhereAndWhyUnloadsAndExitsWithStatusOne) {
    const CannotListenCase& c = GetParam();
    // Built only for cases that need it, yet declared out here so that the port stays taken until
    // the end of the test and not just to the end of the if block.
    std::optional<TakenPort> taken;
    std::pair<int, int> ports = testsupport::TwoFreeLoopbackPorts();
    if (c.portTaken) {
        taken.emplace();
        ASSERT_NE(taken->Port(), 0);
        // {A} now stands for the taken port, in the config.ini, the arguments and the expected
        // line alike; {B} stays free.
        ports.first = taken->Port();
    }
    LibraryFolder library(c.configIni ? std::optional(WithPorts(*c.configIni, ports)) : std::nullopt);
    const auto before = library.Contents();

    HostProcess host;
    ASSERT_TRUE(host.Start(ArgsWithPorts(c.args, ports, library.Library())));
    EXPECT_EQ(host.WaitExit(kStartTime), 1) << host.Stderr();
    const std::string output = host.Stderr();
    EXPECT_EQ(e2e::CountOf(output, WithPorts(c.line, ports) + "\n"), 1u) << output;
    // Together with the line above: the full line appears once, and no second complaint names
    // another address or reason.
    EXPECT_EQ(e2e::CountOf(output, "vorn-host: nothing listens on "), 1u) << output;
    EXPECT_EQ(output.find("vorn-host: listening on "), std::string::npos) << output;
    EXPECT_EQ(output.find("running"), std::string::npos) << output;
    // The failure must still go through the normal stop. The word "running" may not appear, but
    // the closing line must.
    EXPECT_NE(output.find("vorn-host: stopped"), std::string::npos) << output;
    // Holds for cases with and without a copy: either it was removed on this path too, or none was
    // made.
    EXPECT_TRUE(IsEmptyFolder(host.TempFolder())) << "the copy is removed at the end";
    EXPECT_EQ(library.Contents(), before);
}

// The reasons are the plug-in's, from its API log.
INSTANTIATE_TEST_SUITE_P(
    HostSim, HostSimProgramCannotListen,
    ::testing::Values(
        CannotListenCase{"PortGivenIsTaken",
                         std::nullopt,
                         {"--port", "{A}"},
                         true,
                         "vorn-host: nothing listens on 127.0.0.1:{A}: bind failed (Address already in use)"},
        CannotListenCase{"PortOfTheLibrarysConfigIsTaken",
                         "[selvane]\nport={A}\n",
                         {},
                         true,
                         "vorn-host: nothing listens on 127.0.0.1:{A}: bind failed (Address already in use)"},
        CannotListenCase{
            "PortOfTheLibrarysConfigOutOfRange",
            "[selvane]\nport=70000\n",
            {},
            false,
            "vorn-host: nothing listens on 127.0.0.1:70000: port not in 1-65535 (Invalid argument)"},
        CannotListenCase{"IpOfTheLibrarysConfigNoAddressWithPortGiven",
                         "[selvane]\nip=localhost\n",
                         {"--port", "{B}"},
                         false,
                         "vorn-host: nothing listens on localhost:{B}: ip not a dotted IPv4 address (Invalid "
                         "argument)"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
