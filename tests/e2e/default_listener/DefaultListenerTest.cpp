#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "support/ApiText.h"
#include "../LoopbackProbe.h"
#include "support/PluginHarness.h"

namespace {

// Whether this process could listen on 127.0.0.1:port now (another program may be using it).
bool PortIsFree(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    // Lets the bind succeed over old connections in TIME_WAIT, which would otherwise look like a
    // port in use.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // With SO_REUSEADDR a bind alone can succeed beside another bound socket, so listen has to
    // succeed too.
    const bool free =
        bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(fd, 1) == 0;
    close(fd);
    return free;
}

TEST(DefaultListener, WithoutConfigIniTheApiListensOnLoopbackPort11111) {
    if (!PortIsFree(11111)) GTEST_SKIP() << "127.0.0.1:11111 is in use by another program";
    e2e::PluginHarness plugin{e2e::PluginHarness::NoConfigIni{}};
    std::string error;
    ASSERT_TRUE(plugin.Start(error)) << error;
    EXPECT_EQ(e2e::ProbeReply("127.0.0.1", 11111, e2e::Request403(9600) + "\r\n"), e2e::Reply403(9600));
    // A listener on all addresses would accept this one as well.
    EXPECT_FALSE(e2e::CanConnect("127.0.0.2", 11111));
}

}  // namespace
