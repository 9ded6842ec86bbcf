// The dialog through its widgets: texts, progress updates (also queued from another thread), the minimise
// question on the buttons and the close box, the tray icon and its menu.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTimer>
#include <thread>

#include "support/TarvikTestEnv.h"
#include "tarvik/app/TarvikDlg.h"

namespace {

// Builds the one QApplication on the first call and keeps it for the rest of the run. argc and
// argv are static because QApplication holds on to them for its whole life.
QApplication& App() {
    static int argc = 1;
    static char name[] = "tarvik_app_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        // The platform plugin is chosen while the application is constructed, so the variable must
        // be set first.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *app;
}

QString W(const wchar_t* text) {
    return QString::fromWCharArray(text);
}

// Answers the next modal message box with the given button, once it is up; records its text.
void AnswerNextQuestion(QMessageBox::StandardButton answer, QString* text) {
    // The zero timer fires only when an event loop runs, here the nested loop of the message box.
    // Call this before the action that opens the box, because that action blocks until the box is
    // answered.
    QTimer::singleShot(0, [answer, text] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // A failed ASSERT leaves only this lambda; the test itself goes on, with text unchanged.
        ASSERT_NE(box, nullptr);
        *text = box->text();
        box->button(answer)->click();
    });
}

// Picks the entry of the next pop-up menu whose text is given, with the keyboard as a user would.
void ChooseFromNextMenu(const QString& entry, QStringList* entries) {
    QTimer::singleShot(0, [entry, entries] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (QAction* action : menu->actions()) entries->append(action->text());
        // Positions are looked up in the whole list, so entries must arrive empty. The first Down
        // lands on entry 0, which is why the loop runs position + 1 times: the second entry has
        // position 1 and needs two presses.
        const qsizetype position = entries->indexOf(entry);
        for (qsizetype i = 0; i <= position; ++i) {
            QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
            QApplication::sendEvent(menu, &down);
        }
        // For an unknown text the position is -1: no Down is sent and Escape closes the menu, so
        // the emit that opened it can return.
        QKeyEvent choose(QEvent::KeyPress, position >= 0 ? Qt::Key_Return : Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(menu, &choose);
    });
}

class TarvikDlgTest : public ::testing::Test {
protected:
    // Members are built before this body runs, so the application is created after m_env and
    // before a test makes its dialog.
    TarvikDlgTest() { App(); }

    QLabel* Label(CTarvikDlg& dialog, const char* name) { return dialog.findChild<QLabel*>(name); }

    TarvikTestEnv m_env;
};

TEST_F(TarvikDlgTest, TheDialogShowsItsFixedTexts) {
    CTarvikDlg dialog(true);
    EXPECT_EQ(dialog.windowTitle(), W(L"更新历史数据"));
    EXPECT_EQ(dialog.findChild<QPushButton*>("okButton")->text(), W(L"确定"));
    EXPECT_EQ(dialog.findChild<QPushButton*>("cancelButton")->text(), W(L"取消"));
    EXPECT_TRUE(dialog.findChild<QPushButton*>("okButton")->isDefault());
    EXPECT_EQ(Label(dialog, "progressCaption")->text(), W(L"更新进度："));
    EXPECT_EQ(Label(dialog, "progressText")->text(), "0.00%");
    EXPECT_EQ(Label(dialog, "progressText")->property("controlId").toInt(), 1000);
    ASSERT_TRUE(dialog.HasTrayIcon());
    // The initial 0.00% is in the label alone; the tooltip stays empty until progress is reported.
    EXPECT_TRUE(dialog.TrayIcon()->toolTip().isEmpty());
}

TEST_F(TarvikDlgTest, TheControlsSitWhereTheDialogLayoutPutsThem) {
    CTarvikDlg dialog(true);
    const QFontMetrics metrics(dialog.font());
    // A dialog unit is a quarter of the average character width across and an eighth of the font
    // height down. With a width of 8 and a height of 16 both units are 2 pixels, which puts
    // okButton at (418, 358) with size 100 x 28.
    const double unitX = metrics.averageCharWidth() / 4.0;
    const double unitY = metrics.height() / 8.0;
    const struct {
        const char* name;
        int x, y, width, height;  // dialog units
    } controls[] = {
        {"okButton", 209, 179, 50, 14},
        {"cancelButton", 263, 179, 50, 14},
        {"progressCaption", 104, 76, 39, 12},
        {"progressText", 147, 76, 72, 9},
    };
    for (const auto& c : controls) {
        const QWidget* widget = dialog.findChild<QWidget*>(c.name);
        ASSERT_NE(widget, nullptr) << c.name;
        // Position and size are rounded separately. At 1.75 pixels per unit okButton starts at 366
        // and is 88 wide, ending at 454, while rounding its right edge would give 453.
        EXPECT_EQ(widget->geometry(), QRect(qRound(c.x * unitX), qRound(c.y * unitY), qRound(c.width * unitX),
                                            qRound(c.height * unitY)))
            << c.name;
    }
}

TEST_F(TarvikDlgTest, ProgressTextsFollowTheStateTable) {
    CTarvikDlg dialog(true);
    // wParam counts hundredths of a percent, so 2550 reads 25.50%. States 0, 6 and 7 show no
    // number. The last case returns from state 7 to state 1, so an error does not stick.
    const struct {
        unsigned wParam;
        long state;
        const wchar_t* text;
    } cases[] = {
        {0, 0, L"更新未开始"},    {2550, 1, L"导入数据25.50%"}, {10000, 3, L"K线数据100.00%"},
        {1, 5, L"除权数据0.01%"}, {9999, 3, L"K线数据99.99%"},  {10000, 6, L"更新完成"},
        {10000, 7, L"更新出错"},  {0, 1, L"导入数据0.00%"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dialog.OnProgress(c.wParam, c.state), 0);
        EXPECT_EQ(Label(dialog, "progressText")->text(), W(c.text)) << c.state << " " << c.wParam;
        EXPECT_EQ(dialog.TrayIcon()->toolTip(), W(c.text));
    }
}

TEST_F(TarvikDlgTest, StatesWithoutATextLeaveThePreviousOne) {
    CTarvikDlg dialog(true);
    dialog.OnProgress(2550, 1);
    // 2 and 4 are gaps between the states that have a text, 8 and -1 lie outside them. The
    // different wParam would show as 50.00% if one of them were accepted.
    for (long state : {2L, 4L, 8L, -1L}) {
        dialog.OnProgress(5000, state);
        EXPECT_EQ(Label(dialog, "progressText")->text(), W(L"导入数据25.50%")) << state;
        EXPECT_EQ(dialog.TrayTip(), W(L"导入数据25.50%")) << state;
    }
}

TEST_F(TarvikDlgTest, APostFromAnotherThreadArrivesAsAQueuedEvent) {
    CTarvikDlg dialog(false);
    std::thread parse([&] {
        dialog.PostHistDataMessage(WM_HISTDATA_PROGRESS, 5000, 3);
        // Posted last, so if it were treated as progress the label would end on 25.50% instead of
        // 50.00%.
        dialog.PostHistDataMessage(WM_HISTDATA_TRAY, 2550, 1);  // not the progress message
    });
    parse.join();
    EXPECT_EQ(Label(dialog, "progressText")->text(), "0.00%") << "nothing runs on the posting thread";
    // Delivers the queued events on this thread, the one the dialog was made on.
    QCoreApplication::processEvents();
    EXPECT_EQ(Label(dialog, "progressText")->text(), W(L"K线数据50.00%"));
    EXPECT_FALSE(dialog.HasTrayIcon());
    // The tip text is kept even when there is no icon to show it.
    EXPECT_EQ(dialog.TrayTip(), W(L"K线数据50.00%"));
}

TEST_F(TarvikDlgTest, TheCloseBoxAndTheButtonsAskBeforeHidingToTheTray) {
    CTarvikDlg dialog(true);
    dialog.show();
    QString asked;
    AnswerNextQuestion(QMessageBox::Cancel, &asked);
    dialog.close();
    EXPECT_EQ(asked, W(L"是否最小化更新程序到托管"));
    EXPECT_TRUE(dialog.isVisible()) << "Cancel keeps the dialog";

    // Cleared so that the text of the first question cannot pass for that of the second.
    asked.clear();
    AnswerNextQuestion(QMessageBox::Cancel, &asked);
    dialog.findChild<QPushButton*>("cancelButton")->click();
    EXPECT_EQ(asked, CTarvikDlg::MinimiseQuestion());
    EXPECT_TRUE(dialog.isVisible());

    AnswerNextQuestion(QMessageBox::Ok, &asked);
    dialog.findChild<QPushButton*>("okButton")->click();
    EXPECT_FALSE(dialog.isVisible()) << "OK hides it";
    // The icon is required to be visible only where the platform offers a system tray.
    EXPECT_TRUE(dialog.TrayIcon()->isVisible() || !QSystemTrayIcon::isSystemTrayAvailable());

    emit dialog.TrayIcon()->activated(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(dialog.isVisible()) << "a left click on the tray icon shows it again";
    // QDialog::accept() would have left 1 here, so OK hides the dialog without accepting it.
    EXPECT_EQ(dialog.result(), 0);
}

TEST_F(TarvikDlgTest, EscAsksToo) {
    CTarvikDlg dialog(true);
    dialog.show();
    QString asked;
    AnswerNextQuestion(QMessageBox::Ok, &asked);
    // QDialog turns the Esc key into reject(), so the direct call takes the same path.
    dialog.reject();
    EXPECT_EQ(asked, CTarvikDlg::MinimiseQuestion());
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(TarvikDlgTest, WithoutATrayOkMinimisesSoTheDialogCanComeBack) {
    CTarvikDlg dialog(false);
    dialog.show();
    QString asked;
    AnswerNextQuestion(QMessageBox::Ok, &asked);
    dialog.findChild<QPushButton*>("okButton")->click();
    // A minimised window still counts as visible, so both checks are needed to tell minimising
    // from hiding.
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.isMinimized());
    dialog.ShowWindow();
    EXPECT_FALSE(dialog.isMinimized());
}

TEST_F(TarvikDlgTest, TheTrayMenuShowsTheWindowOrEndsTheProgram) {
    CTarvikDlg dialog(true);
    int exits = 0;
    QObject::connect(&dialog, &CTarvikDlg::ExitRequested, [&] { ++exits; });
    QStringList entries;
    ChooseFromNextMenu(W(L"显示主窗口"), &entries);
    // The dialog has not been shown yet, so its visibility afterwards comes from the menu entry.
    // The emit returns once the menu is closed.
    emit dialog.TrayIcon()->activated(QSystemTrayIcon::Context);
    EXPECT_EQ(entries, (QStringList{W(L"退出更新程序"), W(L"显示主窗口")}));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(exits, 0);

    entries.clear();
    ChooseFromNextMenu(W(L"退出更新程序"), &entries);
    emit dialog.TrayIcon()->activated(QSystemTrayIcon::Context);
    EXPECT_EQ(exits, 1);
    EXPECT_FALSE(dialog.isVisible()) << "the dialog ended";
}

}  // namespace
