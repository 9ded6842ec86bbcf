// tarvik: keeps the local history-data store up to date from the history-data server, inside the daily
// window of plugin/vkplugin.ini beside the program; lives in the notification area.
#include <string>

#include "common/ProgramUsage.h"
#include "tarvik/app/TarvikApp.h"
#include "tarvik/app/TarvikSignalWatcher.h"

namespace {

constexpr const char* kUsage = "usage: tarvik [--help]\n";

constexpr const char* kAbout =
    "Keeps the history-data store up to date from the history-data server, inside the daily window that\n"
    "plugin/vkplugin.ini beside the program sets, and lives in the notification area. One copy runs per\n"
    "user session: a second one ends at once. The tray menu's exit entry, SIGINT or SIGTERM end it.\n"
    "Qt reads its settings from the environment, such as QT_QPA_PLATFORM=offscreen without a desktop.\n"
    "  --help    this text\n";

}  // namespace

int main(int argc, char** argv) {
    // First of all: an interrupt during start-up must wait for the program to end it, not kill it.
    CTarvikSignalWatcher::HoldEndSignals();
    // Before the lock and before Qt, so that the help needs neither a desktop nor the only copy.
    bool help = false;
    for (int i = 1; i < argc; ++i) {
        if (!IsHelpOption(argv[i]))
            return RefuseCommandLine("tarvik", std::string("unknown option ") + argv[i], kUsage);
        help = true;
    }
    if (help) return PrintHelp(std::string(kUsage) + kAbout);
    CTarvikApp application(argc, argv);
    application.InitInstance();
    return application.ExitInstance();
}
