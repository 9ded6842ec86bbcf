// histdata-server: serves a history-data folder (as written by histdata-builder) until SIGINT or SIGTERM.
//   histdata-server --root DIR [--port N] [--host ADDRESS]

#include <pthread.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/histdata-server/HistDataServer.h"

namespace {

struct CliOptions {
    std::string root;
    std::string host = "127.0.0.1";
    int port = 8080;
};

bool ParseArgs(int argc, char** argv, CliOptions& options) {
    if (argc % 2 != 1) return false;
    for (int i = 1; i + 1 < argc; i += 2) {
        const char* arg = argv[i];
        const char* value = argv[i + 1];
        if (std::strcmp(arg, "--root") == 0)
            options.root = value;
        else if (std::strcmp(arg, "--port") == 0)
            options.port = std::atoi(value);
        else if (std::strcmp(arg, "--host") == 0)
            options.host = value;
        else
            return false;
    }
    return !options.root.empty() && options.port >= 0 && options.port <= 65535;
}

}  // namespace

int main(int argc, char** argv) {
    CliOptions options;
    if (!ParseArgs(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: histdata-server --root DIR [--port N] [--host ADDRESS]\n"
                     "Serves DIR/data_index, DIR/exright_index and DIR/files/<name>; port 0 picks one.\n");
        return 2;
    }
    // Blocked before the server's threads start, so that only sigwait below receives them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    histserver::CHistDataServer server(options.root);
    if (!server.Start(options.port, options.host)) {
        std::fprintf(stderr, "histdata-server: cannot listen on %s:%d\n", options.host.c_str(), options.port);
        return 1;
    }
    std::printf("serving %s at %s\n", options.root.c_str(), server.GetBaseUrl().c_str());
    std::fflush(stdout);
    int received = 0;
    sigwait(&stopSignals, &received);
    server.Stop();
    return 0;
}
