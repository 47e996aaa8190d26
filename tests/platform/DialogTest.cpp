#include "platform/Dialog.h"

#include "platform/Text.h"
#include "support/UnexpectedModals.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// A one-line input dialog with data exchange: the value goes into the edit field when the
// dialog opens and comes back from it on OK only.
class ValueDialog : public Dialog {
public:
    explicit ValueDialog(QWidget* owner = nullptr)
        : Dialog(owner, Cp932FromUtf8("名前変更ダイアログ"), 185, 54)
    {
        AddEdit(101, { 14, 12, 153, 12 });
        AddButton(IDOK, "OK", { 70, 35, 50, 10 }, ButtonRole::Default);
        AddButton(IDCANCEL, Cp932FromUtf8("ｷｬﾝｾﾙ"), { 127, 35, 50, 10 });
    }

    std::string value;
    int initCount = 0;

protected:
    void OnInitDialog() override
    {
        ++initCount;
        SetItemText(101, value);
        FocusItem(101);
    }
    void OnOk() override
    {
        value = ItemText(101);
        Dialog::OnOk();
    }
};

TEST(Dialog, DialogUnitsAreTwoPixelsEachWay)
{
    struct Case {
        int units;
        int x;
        int y;
    } cases[] = { { 0, 0, 0 }, { 1, 2, 2 }, { 14, 28, 28 }, { 209, 418, 418 }, { -3, -6, -6 } };
    for (const Case& c : cases) {
        EXPECT_EQ(DialogUnitsToPixelsX(c.units), c.x) << c.units;
        EXPECT_EQ(DialogUnitsToPixelsY(c.units), c.y) << c.units;
    }
    DialogRect edit = MapDialogRect({ 14, 12, 153, 12 });
    EXPECT_EQ(edit.x, 28);
    EXPECT_EQ(edit.y, 24);
    EXPECT_EQ(edit.width, 306);
    EXPECT_EQ(edit.height, 24);

    ValueDialog dialog;
    EXPECT_EQ(dialog.size(), QSize(370, 108)) << "185 x 54 units of client area";
    EXPECT_EQ(dialog.Item(101)->geometry(), QRect(28, 24, 306, 24));
    EXPECT_EQ(dialog.Item(IDCANCEL)->geometry(), QRect(254, 70, 100, 20));
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("名前変更ダイアログ"));
    EXPECT_EQ(dialog.ItemText(IDCANCEL), Cp932FromUtf8("ｷｬﾝｾﾙ"));
}

TEST(Dialog, ModalLoopRunsUntilTheDialogEndsAndKeepsOtherWindowsAlive)
{
    ModalLoopsRunForReal shown;
    // While the dialog's loop runs, the rest of the program still gets its messages and timers.
    struct Busy : Window {
        int messages = 0;
        int ticks = 0;
        MessageResult OnMessage(std::uint32_t, WParam, LParam) override { return ++messages; }
        void OnTimer(unsigned) override { ++ticks; }
    } busy;
    busy.SetTimer(1, 1);

    ValueDialog dialog;
    dialog.value = "OLD.TXT";
    int typedAt = 0;
    QTimer::singleShot(0, [&] {
        EXPECT_TRUE(dialog.IsRunning());
        EXPECT_TRUE(dialog.isVisible());
        busy.PostMessage(kUserMessage + 7);
        qobject_cast<QLineEdit*>(dialog.Item(101))->setText("NEW.TXT");
        typedAt = 1;
    });
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (typedAt && busy.messages > 0 && busy.ticks > 1) {
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QCoreApplication::sendEvent(&dialog, &enter); // the default button: OK
        }
    });
    timer.start(5);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_FALSE(dialog.IsRunning());
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.value, "NEW.TXT");
    EXPECT_EQ(busy.messages, 1);
    busy.KillTimer(1);
}

TEST(Dialog, EscapeAndTheCloseBoxCancelWithoutTakingTheValue)
{
    ModalLoopsRunForReal shown;
    for (bool useCloseBox : { false, true }) {
        ValueDialog dialog;
        dialog.value = "KEEP";
        QTimer::singleShot(0, [&] {
            qobject_cast<QLineEdit*>(dialog.Item(101))->setText("LOST");
            if (useCloseBox) {
                dialog.close();
            } else {
                QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QCoreApplication::sendEvent(&dialog, &escape);
            }
        });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL) << (useCloseBox ? "close box" : "escape");
        EXPECT_EQ(dialog.value, "KEEP");
    }
}

TEST(Dialog, EnterPressesTheFocusedButtonElseTheDefault)
{
    ModalLoopsRunForReal shown;
    struct Case {
        int focus;
        int result;
    } cases[] = { { 101, IDOK }, { IDCANCEL, IDCANCEL }, { IDOK, IDOK } };
    for (const Case& c : cases) {
        ValueDialog dialog;
        QTimer::singleShot(0, [&] {
            dialog.FocusItem(c.focus);
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QCoreApplication::sendEvent(&dialog, &enter);
            if (dialog.IsRunning())
                dialog.EndDialog(99); // the key did nothing: end the loop anyway
        });
        EXPECT_EQ(dialog.DoModal(), c.result) << "focus on " << c.focus;
    }
}

TEST(Dialog, TopmostIsSetWithoutLosingAShownDialog)
{
    ValueDialog dialog;
    dialog.show();
    dialog.SetTopmost(true);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
    dialog.SetTopmost(false);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
}

TEST(Dialog, AnAnswererRepliesInsteadOfAHuman)
{
    ValueDialog dialog;
    dialog.value = "A.BMP";
    std::string seen;
    {
        ScopedModalAnswerer answer([&](const ModalQuestion& question) {
            Dialog& asked = *question.dialog;
            EXPECT_FALSE(asked.isVisible()) << "answered dialogs do not show";
            seen = asked.ItemText(101); // the dialog was initialised before the answer
            asked.SetItemText(101, "B.BMP");
            return IDOK;
        });
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(seen, "A.BMP");
        EXPECT_EQ(dialog.value, "B.BMP");

        // Answering Cancel leaves the value; the dialog can be run again.
        ScopedModalAnswerer inner([](const ModalQuestion& question) {
            question.dialog->SetItemText(101, "C.BMP");
            return IDCANCEL;
        });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_EQ(dialog.value, "B.BMP");
        EXPECT_EQ(dialog.initCount, 2);
    }
    // The inner scope put the outer answerer back, the outer one none: nothing installed now.
    EXPECT_FALSE(SetModalAnswerer(nullptr));
}

TEST(Dialog, AnAnswerThatDoesNotEndTheDialogIsReported)
{
    ValueDialog dialog;
    ScopedModalAnswerer answer([](const ModalQuestion&) { return 555; }); // no such control
    EXPECT_EQ(dialog.DoModal(), kDialogNotEnded);
    EXPECT_FALSE(dialog.IsRunning());
}

TEST(Dialog, LetMessagesThroughDeliversWhatIsWaiting)
{
    struct Counter : Window {
        int count = 0;
        MessageResult OnMessage(std::uint32_t, WParam, LParam) override { return ++count; }
    } window;
    window.PostMessage(kUserMessage + 1);
    window.PostMessage(kUserMessage + 2);
    LetMessagesThrough();
    EXPECT_EQ(window.count, 2);
    LetMessagesThrough(); // nothing waiting: returns at once
    EXPECT_EQ(window.count, 2);
}

TEST(Dialog, DestroyedWhileRunningEndsItsLoop)
{
    ModalLoopsRunForReal shown;
    auto* owner = new Window;
    auto* dialog = new ValueDialog(owner);
    QTimer::singleShot(0, [&] { delete owner; });
    EXPECT_EQ(dialog->DoModal(), IDCANCEL);
}

} // namespace
