#pragma once
// The main dialog: shows the dispatcher's progress in its text 1000 and in the tray icon's tip, hides to the
// tray instead of closing (after asking), and ends the program only through the tray menu's exit entry.
// Without a tray on the desktop it minimises to the task bar instead, and its own context menu offers the
// tray menu's entries.
#include <QDialog>
#include <QString>

#include "tarvik/core/HistDataDispatcher.h"
#include "tarvik/core/HistDataProgressSink.h"

class QLabel;
class QMenu;
class QPushButton;
class QSystemTrayIcon;

inline constexpr unsigned WM_HISTDATA_TRAY = 0x465;
inline constexpr int kTrayIconId = 55;
inline constexpr int kTrayMenuExit = 100;
inline constexpr int kTrayMenuShow = 101;

class CTarvikDlg : public QDialog, public IHistDataProgressSink {
    Q_OBJECT
public:
    // trayAvailable: whether the desktop has a notification area. clock: the dispatcher's clock (tests).
    explicit CTarvikDlg(bool trayAvailable, IHistDispatchClock* clock = nullptr, QWidget* parent = nullptr);
    ~CTarvikDlg() override;

    // Any thread: queued to the GUI thread.
    void PostHistDataMessage(unsigned message, unsigned wParam, long lParam) override;

    // GUI thread. Returns 0; a state without a text changes nothing.
    long OnProgress(unsigned wParam, long lParam);
    // The OK and Cancel buttons, the close box and Esc: asks whether to minimise to the tray.
    void OnOkCancel();
    void ShowTrayMenu();
    void ShowWindow();

    QString ProgressText() const;
    QString TrayTip() const;
    bool HasTrayIcon() const { return m_tray != nullptr; }
    QSystemTrayIcon* TrayIcon() const { return m_tray; }
    CHistDataDispatcher& Dispatcher() { return m_dispatcher; }

    static QString MinimiseQuestion();

signals:
    // The tray menu's exit entry: the program ends.
    void ExitRequested();

public:
    // OK (Enter) and Esc ask as the buttons do.
    void accept() override;
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void BuildControls();
    void OnInitDialog();
    void OnTrayActivated(int reason);
    QMenu* BuildTrayMenu();
    void RunTrayCommand(int command);

    bool m_trayAvailable;
    QLabel* m_progressText = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QSystemTrayIcon* m_tray = nullptr;
    QString m_trayTip;
    CHistDataDispatcher m_dispatcher;
};
