#pragma once

// The modal answerer: the one seam for every modal question the program puts to the user,
// message boxes and modal dialogs alike. While an answerer is installed it is asked in place of
// the user and no window opens: tests install one to script the answers and to read back what
// was asked, and the command-line tool installs one that prints the messages it is given.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

class QDialog;

namespace platform {

class Dialog;

// The buttons that close a message box, and the ids of a dialog's OK and Cancel buttons: the old
// platform used the same numbers for both.
enum ButtonId : int {
    IDOK = 1,
    IDCANCEL = 2,
    IDYES = 6,
    IDNO = 7,
};

// One question as an answerer sees it. Texts are cp932.
struct ModalQuestion {
    std::string caption;
    // A message box's text; a dialog's question text (Dialog::QuestionText).
    std::string text;
    // A message box's buttons and icon (platform/MessageBox.h); 0 for a dialog.
    std::uint32_t style = 0;
    // A dialog's edit fields by id, with the texts they opened with.
    std::map<int, std::string> edits;
    // The dialog, initialised and not shown, while it is being answered; nullptr for a message box
    // and in the questions a ScopedModalAnswerer keeps.
    Dialog* dialog = nullptr;
    // The platform's standard colour or font dialog (platform/ColourDialog.h,
    // platform/FontDialog.h), set up and not shown, while it is being answered; an answerer
    // picks its value there and answers IDOK or IDCANCEL. nullptr otherwise.
    QDialog* standard = nullptr;
};

// Gives the answer to a question: for a message box the button (IDOK, IDCANCEL, IDYES, IDNO),
// for a dialog the id of the control to click.
using ModalAnswerer = std::function<int(const ModalQuestion& question)>;

// Installs `answerer` (an empty one gives the questions back to the user) and returns the one it
// replaces.
ModalAnswerer SetModalAnswerer(ModalAnswerer answerer);

// Whether an answerer is installed.
bool ModalAnswererInstalled();

// The answerer of questions nobody expected: asked in place of the user when no answerer is
// installed. Test programs set one, so that a box or dialog that a test did not prepare an answer
// for fails that test at once instead of waiting for a user who is not there; the programs leave
// it empty. Returns the one it replaces.
ModalAnswerer SetUnexpectedModalAnswerer(ModalAnswerer answerer);

// Whether a question is answered without a user (by the installed answerer, else by the
// answerer of unexpected questions), and that answer to `question` (IDCANCEL when neither is
// set).
bool ModalQuestionsAnswered();
int AskModalAnswerer(const ModalQuestion& question);

// One scripted answer: the texts typed into a dialog's edit fields (by field id), then the
// button pressed. Typed texts are cp932; a message box has no fields and ignores them.
struct ModalAnswer {
    int button = IDOK;
    std::map<int, std::string> typed = {};
};

// Installs an answerer for the life of the object and puts the previous one back afterwards.
// Every question is kept, in order.
class ScopedModalAnswerer {
public:
    // Answers from `script` in order, and with OK once the script is used up (so with OK alone
    // when there is no script).
    ScopedModalAnswerer()
        : ScopedModalAnswerer(std::initializer_list<ModalAnswer> {})
    {
    }
    explicit ScopedModalAnswerer(std::initializer_list<ModalAnswer> script);
    // Answers with `answerer`, which sees each dialog while it is being answered.
    explicit ScopedModalAnswerer(ModalAnswerer answerer);
    ~ScopedModalAnswerer();
    ScopedModalAnswerer(const ScopedModalAnswerer&) = delete;
    ScopedModalAnswerer& operator=(const ScopedModalAnswerer&) = delete;

    // The questions asked so far, in order, and their texts.
    const std::vector<ModalQuestion>& Questions() const { return questions_; }
    std::vector<std::string> Texts() const;
    void Clear() { questions_.clear(); }

private:
    std::vector<ModalQuestion> questions_;
    ModalAnswerer previous_;
};

} // namespace platform
