// tarvik: keeps the local history-data store up to date from the history-data server, inside the daily
// window of plugin/vkplugin.ini beside the program; lives in the notification area.
#include "tarvik/app/TarvikApp.h"
#include "tarvik/app/TarvikSignalWatcher.h"

int main(int argc, char** argv) {
    // First of all: an interrupt during start-up must wait for the program to end it, not kill it.
    CTarvikSignalWatcher::HoldEndSignals();
    CTarvikApp application(argc, argv);
    application.InitInstance();
    return application.ExitInstance();
}
