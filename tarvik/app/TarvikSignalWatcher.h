#pragma once
// Turns SIGINT and SIGTERM into a call on the GUI thread (through a self-pipe), so an interrupt or a
// service stop ends the program like the tray menu's exit entry.
#include <QObject>
#include <functional>

class QSocketNotifier;

class CTarvikSignalWatcher : public QObject {
    Q_OBJECT
public:
    explicit CTarvikSignalWatcher(std::function<void()> onSignal, QObject* parent = nullptr);
    ~CTarvikSignalWatcher() override;

private:
    void OnReadable();

    std::function<void()> m_onSignal;
    QSocketNotifier* m_notifier = nullptr;
};
