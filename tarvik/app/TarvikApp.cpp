#include "tarvik/app/TarvikApp.h"

#include <google/protobuf/stubs/common.h>

#include <QApplication>
#include <QSystemTrayIcon>
#include <cstdio>

#include "platform/SingleInstance.h"
#include "tarvik/app/TarvikDlg.h"
#include "tarvik/app/TarvikSignalWatcher.h"
#include "tarvik/core/HistDataLogger.h"

CTarvikApp::CTarvikApp(int& argc, char** argv) : m_argc(argc), m_argv(argv) {}

CTarvikApp::~CTarvikApp() = default;

bool CTarvikApp::InitInstance() {
    m_instance = std::make_unique<platform::SingleInstance>(kTarvikInstanceGuid);
    switch (m_instance->Acquire()) {
        case platform::SingleInstance::AcquireResult::Held:
            break;
        case platform::SingleInstance::AcquireResult::HeldElsewhere:
            std::fprintf(stderr, "%s", kTarvikAlreadyRuns);
            return false;
        case platform::SingleInstance::AcquireResult::Failed:
            return false;  // no lock to be had: end as a second copy does, without a word
    }
    QApplication application(m_argc, m_argv);
    QApplication::setQuitOnLastWindowClosed(false);
    GOOGLE_PROTOBUF_VERIFY_VERSION;
    InitHistLog();
    RunDialog();
    return false;
}

void CTarvikApp::RunDialog() {
    auto dialog = std::make_unique<CTarvikDlg>(QSystemTrayIcon::isSystemTrayAvailable());
    // exit(), not quit(): quit() first closes the windows, and closing the dialog only asks to minimise it.
    const auto end = [] { QCoreApplication::exit(0); };
    QObject::connect(dialog.get(), &CTarvikDlg::ExitRequested, qApp, end, Qt::QueuedConnection);
    CTarvikSignalWatcher watcher(end);
    dialog->show();
    QApplication::exec();
    // Destroying the dialog stops the dispatcher: its parse thread and, through it, the writer threads.
    dialog.reset();
}

int CTarvikApp::ExitInstance() {
    google::protobuf::ShutdownProtobufLibrary();
    CloseHistLog();
    return 0;
}
