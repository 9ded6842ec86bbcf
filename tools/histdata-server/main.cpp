// histdata-server: serves a history-data folder (as written by histdata-builder) until SIGINT or SIGTERM.
//   histdata-server --root DIR [--port N] [--host ADDRESS] [--help]

#include <pthread.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/ProgramUsage.h"
#include "tools/histdata-server/HistDataServer.h"

namespace {

struct CliOptions {
    std::string root;
    std::string host = "127.0.0.1";
    int port = 8080;
    bool help = false;
};

constexpr const char* kUsage = "usage: histdata-server --root DIR [--port N] [--host ADDRESS] [--help]\n";

constexpr const char* kAbout =
    "Serves DIR/data_index, DIR/exright_index and DIR/files/<name> until SIGINT or SIGTERM.\n"
    "  --root DIR        the folder to serve (needed)\n"
    "  --port N          the port, 0 picks one (default 8080)\n"
    "  --host ADDRESS    the address to listen on (default 127.0.0.1)\n"
    "  --help            this text\n";

// Each setter stores the value first and then returns whether it is acceptable, so a refused value
// is still left in the options; 70000 for --port is stored and refused.
const ValueOption<CliOptions> kOptions[] = {
    {"--root", "a folder",
     [](CliOptions& options, const std::string& value) {
         options.root = value;
         return !value.empty();
     }},
    {"--port", "a port number from 0 to 65535",
     [](CliOptions& options, const std::string& value) {
         options.port = std::atoi(value.c_str());
         return options.port >= 0 && options.port <= 65535;
     }},
    {"--host", "an address",
     [](CliOptions& options, const std::string& value) {
         options.host = value;
         return true;
     }},
};

// Empty when the command line is usable, else why not.
std::string ParseArgs(int argc, char** argv, CliOptions& options) {
    const std::string refusal = ReadValueOptions(argc, argv, kOptions, options);
    // Help is checked before the missing folder, so --help works without --root.
    if (!refusal.empty() || options.help) return refusal;
    return options.root.empty() ? "--root DIR is needed" : "";
}

}  // namespace

int main(int argc, char** argv) {
    CliOptions options;
    const std::string refusal = ParseArgs(argc, argv, options);
    if (!refusal.empty()) return RefuseCommandLine("histdata-server", refusal, kUsage);
    if (options.help) return PrintHelp(std::string(kUsage) + kAbout);
    // Blocked before the server's threads start, so that only sigwait below receives them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // New threads inherit this mask. Without it, either signal would end the process by its
    // default action and Stop() would not run.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    histserver::CHistDataServer server(options.root);
    if (!server.Start(options.port, options.host)) {
        std::fprintf(stderr, "histdata-server: cannot listen on %s:%d\n", options.host.c_str(), options.port);
        return 1;
    }
    // The URL is built from the port really bound, so with --port 0 this line is where the caller
    // learns it.
    std::printf("serving %s at %s\n", options.root.c_str(), server.GetBaseUrl().c_str());
    // Output to a pipe or file is usually buffered in full, and the process now sleeps in sigwait;
    // without the flush a reader would not see the address until exit.
    std::fflush(stdout);
    int received = 0;
    sigwait(&stopSignals, &received);
    // Reached after either signal; ends open transfers and joins the server thread before the
    // process returns 0.
    server.Stop();
    return 0;
}
