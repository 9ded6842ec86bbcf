/*
 * Shows the progress of the update run and answers requests to close with an offer to minimise.
 * Progress arrives through PostHistDataMessage, is queued to the GUI thread, and OnProgress turns
 * state and value into one text for both the label and the tray tip. The buttons, accept, reject
 * and closeEvent lead to OnOkCancel, which hides or minimises the window; leaving goes through
 * RunTrayCommand, which emits ExitRequested for the owner to act on. m_tray stays null when the
 * desktop has no tray, and the methods that use it test that first.
 */
#include "tarvik/app/TarvikDlg.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCursor>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSystemTrayIcon>

#include "tarvik/app/TarvikIcon.h"
#include "tarvik/core/HistTextUtil.h"

namespace {

constexpr int kTrayTipChars = 127;

struct ProgressLabel {
    long state;
    const wchar_t* text;
    bool withPercent;
};

// The two index downloads and other states not listed here leave the previous text standing.
const ProgressLabel kProgressLabels[] = {
    {HistDataDisp_Idle, L"更新未开始", false},        {HistDataDisp_ImportHistData, L"导入数据", true},
    {HistDataDisp_DownloadKLStock, L"K线数据", true}, {HistDataDisp_DownloadExrStock, L"除权数据", true},
    {HistDataDisp_TodayFinish, L"更新完成", false},   {HistDataDisp_TodayFailStoped, L"更新出错", false},
};

// Dialog units of the dialog's font: x in quarters of the average character width, y in eighths of its
// height.
QRect DialogUnits(const QFontMetrics& metrics, int x, int y, int width, int height) {
    // With an average character width of 8 and a height of 16 both units are 2 pixels, so the OK
    // button at 209, 179, 50, 14 lands at 418, 358 and measures 100 by 28.
    const double unitX = metrics.averageCharWidth() / 4.0;
    const double unitY = metrics.height() / 8.0;
    return QRect(qRound(x * unitX), qRound(y * unitY), qRound(width * unitX), qRound(height * unitY));
}

}  // namespace

CTarvikDlg::CTarvikDlg(bool trayAvailable, IHistDispatchClock* clock, QWidget* parent)
    : QDialog(parent), m_trayAvailable(trayAvailable), m_dispatcher(clock) {
    // Set first, because OnInitDialog takes the tray's icon from windowIcon().
    setWindowIcon(TarvikIcon());
    BuildControls();
    OnInitDialog();
}

// m_dispatcher is the last member, so it is destroyed right after this body and before the QDialog
// part: while its thread is being waited for, the window it posts to still exists.
CTarvikDlg::~CTarvikDlg() {
    // What the window's destruction does: no more work for the dispatcher, the tray icon goes.
    m_dispatcher.SetEnabled(false);
    // The icon object is deleted later, as a child of the dialog; hiding it here keeps it from
    // lingering while the dispatcher winds down.
    if (m_tray) m_tray->hide();
}

QString CTarvikDlg::MinimiseQuestion() {
    return QString::fromWCharArray(L"是否最小化更新程序到托管");
}

void CTarvikDlg::BuildControls() {
    setWindowTitle(QString::fromWCharArray(L"更新历史数据"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    const QFontMetrics metrics(font());
    resize(DialogUnits(metrics, 0, 0, 320, 200).size());

    m_okButton = new QPushButton(QString::fromWCharArray(L"确定"), this);
    m_okButton->setObjectName("okButton");
    m_okButton->setGeometry(DialogUnits(metrics, 209, 179, 50, 14));
    m_okButton->setDefault(true);
    m_cancelButton = new QPushButton(QString::fromWCharArray(L"取消"), this);
    m_cancelButton->setObjectName("cancelButton");
    m_cancelButton->setGeometry(DialogUnits(metrics, 263, 179, 50, 14));
    auto* caption = new QLabel(QString::fromWCharArray(L"更新进度："), this);
    caption->setObjectName("progressCaption");
    caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    caption->setGeometry(DialogUnits(metrics, 104, 76, 39, 12));
    m_progressText = new QLabel(QStringLiteral("0.00%"), this);
    m_progressText->setObjectName("progressText");
    m_progressText->setProperty("controlId", 1000);
    m_progressText->setGeometry(DialogUnits(metrics, 147, 76, 72, 9));

    connect(m_okButton, &QPushButton::clicked, this, &CTarvikDlg::OnOkCancel);
    connect(m_cancelButton, &QPushButton::clicked, this, &CTarvikDlg::OnOkCancel);
}

void CTarvikDlg::OnInitDialog() {
    // The window is registered before work is enabled, so the first progress message has somewhere
    // to go.
    m_dispatcher.SetProgressWindow(this, WM_HISTDATA_PROGRESS);
    m_dispatcher.SetEnabled(true);
    if (!m_trayAvailable) return;
    m_tray = new QSystemTrayIcon(windowIcon(), this);
    m_tray->setToolTip(QString());
    connect(m_tray, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) { OnTrayActivated(reason); });
    m_tray->show();
}

void CTarvikDlg::PostHistDataMessage(unsigned message, unsigned wParam, long lParam) {
    if (message != WM_HISTDATA_PROGRESS) return;
    // No widget is touched on the calling thread. The values travel by copy, and Qt drops the
    // queued call if the dialog is destroyed first.
    QMetaObject::invokeMethod(
        this, [this, wParam, lParam] { OnProgress(wParam, lParam); }, Qt::QueuedConnection);
}

long CTarvikDlg::OnProgress(unsigned wParam, long lParam) {
    const ProgressLabel* label = nullptr;
    for (const ProgressLabel& candidate : kProgressLabels)
        label = candidate.state == lParam ? &candidate : label;
    if (!label) return 0;
    wchar_t text[32];
    if (label->withPercent) {
        // Half of kHistDataProgressEnd gives 50.00 and the full value 100.00; with a
        // four-character label that makes at most 11 characters, well inside the buffer.
        const float percent = static_cast<float>(wParam) / static_cast<float>(kHistDataProgressEnd) * 100.0f;
        FormatShortText(text, L"%ls%.2f%%", label->text, static_cast<double>(percent));
    } else {
        FormatShortText(text, L"%ls", label->text);
    }
    const QString shown = QString::fromWCharArray(text);
    // Kept even without a tray, so TrayTip() answers the same either way.
    m_trayTip = shown.left(kTrayTipChars);
    if (m_tray) m_tray->setToolTip(m_trayTip);
    m_progressText->setText(shown);
    return 0;
}

QString CTarvikDlg::ProgressText() const {
    return m_progressText->text();
}

QString CTarvikDlg::TrayTip() const {
    return m_trayTip;
}

void CTarvikDlg::OnTrayActivated(int reason) {
    // No menu is attached to the icon, so a request for one arrives here as Context and the menu
    // is opened by hand.
    if (reason == QSystemTrayIcon::Trigger)
        ShowWindow();
    else if (reason == QSystemTrayIcon::Context)
        ShowTrayMenu();
}

QMenu* CTarvikDlg::BuildTrayMenu() {
    auto* menu = new QMenu(this);
    menu->setObjectName("trayMenu");
    menu->addAction(QString::fromWCharArray(L"退出更新程序"))->setData(kTrayMenuExit);
    menu->addAction(QString::fromWCharArray(L"显示主窗口"))->setData(kTrayMenuShow);
    return menu;
}

void CTarvikDlg::ShowTrayMenu() {
    QMenu* menu = BuildTrayMenu();
    QAction* chosen = menu->exec(QCursor::pos());
    // A dismissed menu gives no action; command 0 matches neither entry, so nothing happens.
    const int command = chosen ? chosen->data().toInt() : 0;
    menu->deleteLater();
    RunTrayCommand(command);
}

void CTarvikDlg::RunTrayCommand(int command) {
    if (command == kTrayMenuExit) {
        // done() hides the dialog without passing through reject(), which would ask the minimise
        // question.
        done(0);
        emit ExitRequested();
    } else if (command == kTrayMenuShow) {
        ShowWindow();
    }
}

void CTarvikDlg::ShowWindow() {
    showNormal();
    raise();
    activateWindow();
}

void CTarvikDlg::OnOkCancel() {
    QMessageBox box(QMessageBox::Question, QStringLiteral("Tarvik"), MinimiseQuestion(),
                    QMessageBox::Ok | QMessageBox::Cancel, this);
    box.setObjectName("minimiseQuestion");
    if (box.exec() != QMessageBox::Ok) return;
    if (m_tray)
        hide();
    else
        showMinimized();  // no tray to come back from: the task bar keeps it
}

void CTarvikDlg::accept() {
    OnOkCancel();
}

void CTarvikDlg::reject() {
    OnOkCancel();
}

void CTarvikDlg::closeEvent(QCloseEvent* event) {
    // An accepted close event would close the window whatever the answer; ignoring it leaves the
    // decision to the question.
    event->ignore();
    OnOkCancel();
}

void CTarvikDlg::contextMenuEvent(QContextMenuEvent* event) {
    if (m_tray) {
        QDialog::contextMenuEvent(event);
        return;
    }
    ShowTrayMenu();
}
