#pragma once
// SIGINT and SIGTERM end the program like the tray menu's exit entry. main calls HoldEndSignals before any
// other start-up work: both signals stay blocked in every thread (each started later inherits the mask), so
// one that arrives while the program starts waits instead of killing it. The watcher, made on the GUI thread
// before its event loop runs, takes them from a signalfd and calls onSignal on that thread, pending ones
// included.
#include <QObject>
#include <functional>

class QSocketNotifier;

class CTarvikSignalWatcher : public QObject {
    Q_OBJECT
public:
    // Blocks SIGINT and SIGTERM in the calling thread; main's first step, before any thread exists.
    static void HoldEndSignals();

    explicit CTarvikSignalWatcher(std::function<void()> onSignal, QObject* parent = nullptr);
    // The signals stay blocked: one that comes while the program ends finds it ending already.
    ~CTarvikSignalWatcher() override;

private:
    void OnReadable();

    std::function<void()> m_onSignal;
    int m_fd = -1;
    QSocketNotifier* m_notifier = nullptr;
};
