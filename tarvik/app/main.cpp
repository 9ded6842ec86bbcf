// tarvik: keeps the local history-data store up to date from the history-data server, inside the daily
// window of plugin/vkplugin.ini beside the program; lives in the notification area.
#include "tarvik/app/TarvikApp.h"

int main(int argc, char** argv) {
    CTarvikApp application(argc, argv);
    application.InitInstance();
    return application.ExitInstance();
}
