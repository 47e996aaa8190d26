#pragma once

// ConfirmDialog: the one modal question and error dialog of the file and sample operations
// (resource 101, "確認ダイアログ"). The caller picks a message kind and up to two names; the
// dialog builds its three text lines from them, paints them itself in the program's colours and
// large menu font, and returns which button ended it. An error report is the same dialog with the
// answer ignored. Tests answer it with a modal answerer, which sees the three lines as the
// question's text.

#include "images/FittedFont.h"
#include "model/KorvaEnvironment.h"
#include "platform/Dialog.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr int kConfirmDialogResource = 101;

// The message kinds; each chooses the dialog's lines. The delete questions (19 to 22) name the
// trash the entries go to as their second name; without one they are deleted for good, and the
// second line stays empty. 23 and 24 ask before entries that no trash takes are deleted for good.
enum class ConfirmKind : std::int16_t {
    CopyOne = 5,
    CopySeveral = 6,
    ParentIntoChild = 7,
    FolderExists = 10,
    KeepSources = 11,
    Overwrite = 12,
    ReadError = 13,
    DiskFull = 14,
    WriteError = 15,
    RemakeSamples = 16,
    KeepSamples = 17,
    DiscardSamples = 18,
    DeleteFile = 19,
    DeleteFiles = 20,
    DeleteFolder = 21,
    DeleteFolders = 22,
    DeleteForGood = 23,
    DeleteSeveralForGood = 24,
};

// Lines 1..3 of `kind` for the two names (cp932); a kind without texts gives three empty lines.
std::array<std::string, 3> ConfirmLines(
    ConfirmKind kind, std::string_view first, std::string_view second);

class ConfirmDialog : public platform::Dialog {
    Q_OBJECT
public:
    // `environment` is not owned.
    ConfirmDialog(const KorvaEnvironment& environment, QWidget* owner, ConfirmKind kind);
    ~ConfirmDialog() override;

    // The names (cp932) the lines are built from when the dialog opens.
    void SetNames(std::string first, std::string second);

    ConfirmKind Kind() const { return kind_; }
    // The lines as they were built at opening; empty before.
    const std::array<std::string, 3>& Lines() const { return lines_; }

    // Lines 1..3 joined by "\n".
    std::string QuestionText() const override;

protected:
    void OnInitDialog() override;
    void OnPaint(platform::Dc& dc, const platform::Rect& dirty) override;

private:
    const KorvaEnvironment& environment_;
    ConfirmKind kind_;
    std::string first_;
    std::string second_;
    std::array<std::string, 3> lines_;
    FittedFont lineFont_; // the font of the lines where the menu font's line is too tall for them
};

// Asks one question: a new ConfirmDialog of `kind` with the two names, with the environment's
// dialog-open flag set while it is open so that the lists ignore presses meanwhile. Returns
// platform::IDOK when OK ended it, platform::IDCANCEL for any other end.
int Confirm(KorvaEnvironment& environment, QWidget* owner, ConfirmKind kind,
    std::string_view first = {}, std::string_view second = {});
