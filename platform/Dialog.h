#pragma once

// Dialog: modal dialogs as the old platform ran them, a nested message loop until the dialog
// ends itself, with controls placed in dialog units. Dialog units convert with the base units
// of the 8 x 16 system font: one horizontal unit is 8 / 4 = 2 pixels, one vertical unit is
// 16 / 8 = 2 pixels.
//
// Tests answer dialogs without a human: while a modal answerer (platform/ModalAnswerer.h) is
// installed, DoModal asks it instead of running the loop, and clicks the control whose id it
// returns. The OK and Cancel buttons are IDOK and IDCANCEL, which are also DoModal's results for
// them.

#include "platform/ModalAnswerer.h"
#include "platform/Window.h"

#include <QEventLoop>
#include <map>
#include <string>
#include <string_view>

class QAbstractButton;

namespace platform {

// DoModal's result when the dialog was not ended (an answerer clicked a control that did not
// end it).
constexpr int kDialogNotEnded = -1;

struct DialogRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

constexpr int kDialogBaseUnitX = 8; // the system font's average character width
constexpr int kDialogBaseUnitY = 16; // and its height

// Dialog units to pixels, rounded to the nearest pixel as the old platform did.
constexpr int DialogUnitsToPixelsX(int units)
{
    return (units * kDialogBaseUnitX + (units < 0 ? -2 : 2)) / 4;
}
constexpr int DialogUnitsToPixelsY(int units)
{
    return (units * kDialogBaseUnitY + (units < 0 ? -4 : 4)) / 8;
}
constexpr DialogRect MapDialogRect(DialogRect units)
{
    return { DialogUnitsToPixelsX(units.x), DialogUnitsToPixelsY(units.y),
        DialogUnitsToPixelsX(units.width), DialogUnitsToPixelsY(units.height) };
}

// "Let pending messages through": one pass of the event loop, handling what is waiting
// (input, posted messages, timers, painting) and returning at once.
void LetMessagesThrough();

enum class ButtonRole { Normal, Default };

class Dialog : public Window {
    Q_OBJECT
public:
    // A dialog of `widthUnits` x `heightUnits` dialog units of client area with the cp932
    // caption, owned by `owner` (nullptr for none).
    Dialog(QWidget* owner, std::string_view caption, int widthUnits, int heightUnits);
    ~Dialog() override;

    // Shows the dialog modally and runs until EndDialog; returns the result given there.
    // While a modal answerer is installed, asks it instead and clicks the id it returns.
    int DoModal();

    // Ends the modal run with `result`; the dialog hides.
    void EndDialog(int result);

    // True between DoModal and EndDialog.
    bool IsRunning() const { return running_ && !ended_; }

    // Keeps the dialog above every other window once it opens.
    void SetTopmost(bool topmost);

    // Controls, placed in dialog units; texts are cp932. Ids are the dialog's to keep unique:
    // of two controls with one id, the first answers to it.
    void AddButton(
        int id, std::string_view text, DialogRect units, ButtonRole role = ButtonRole::Normal);
    void AddEdit(int id, DialogRect units);
    void AddCheckBox(int id, std::string_view text, DialogRect units);
    void AddStatic(int id, std::string_view text, DialogRect units);

    // The question the dialog puts, as an answerer is told it: by default the texts of its
    // static controls, one a line. A dialog that paints its texts itself says them here.
    virtual std::string QuestionText() const;

    // Control texts and check states (empty / false for an id that names no control).
    std::string ItemText(int id) const;
    void SetItemText(int id, std::string_view text);
    bool IsChecked(int id) const;
    void SetChecked(int id, bool checked);
    void FocusItem(int id);
    QWidget* Item(int id) const;

    // Acts as a click on control `id` (also when no such control exists, as a command
    // message would): OnCommand runs.
    void Click(int id);

protected:
    // Runs when DoModal starts, before the dialog shows (and before an answerer sees it).
    virtual void OnInitDialog();
    // A control was clicked. The default ends the dialog on OK and Cancel.
    virtual void OnCommand(int id);
    virtual void OnOk();
    virtual void OnCancel();

    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Place(QWidget* control, int id, DialogRect units);
    // The dialog as the modal answerer is asked about it.
    ModalQuestion Question();

    std::map<int, QWidget*> items_;
    int defaultButton_ = 0;
    bool running_ = false;
    bool ended_ = false;
    int result_ = kDialogNotEnded;
    QEventLoop* loop_ = nullptr;
};

} // namespace platform
