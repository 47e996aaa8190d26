#pragma once

// EntryDialog: the modal dialog that edits one program entry (resource 110, "設定ダイアログ"): four
// labelled one-line fields for the title, the program path, the working folder and the
// parameters, OK and "ｷｬﾝｾﾙ". It opens above every other window with the keyboard in the title
// field, and paints its client area in the background colour inside a three-pixel frame in the
// border colour.

#include "launcher/ProgramEntry.h"
#include "model/KorvaEnvironment.h"
#include "platform/Dialog.h"

#include <optional>
#include <string>
#include <string_view>

inline constexpr int kEntryDialogResource = 110;
inline constexpr int kEntryTitleId = 101;
inline constexpr int kEntryProgramId = 102;
inline constexpr int kEntryFolderId = 103;
inline constexpr int kEntryParametersId = 104;

class EntryDialog : public platform::Dialog {
    Q_OBJECT
public:
    // `environment` is not owned; `fields` are the decoded texts the fields open with.
    EntryDialog(const KorvaEnvironment& environment, QWidget* owner, EntryFields fields);
    ~EntryDialog() override;

    // The texts: put into the fields when the dialog opens, read back from them on OK only.
    const EntryFields& Fields() const { return fields_; }

protected:
    void OnInitDialog() override;
    void OnOk() override;
    void OnPaint(platform::Dc& dc, const platform::Rect& dirty) override;

private:
    const KorvaEnvironment& environment_;
    EntryFields fields_;
};

// Edits an entry with an EntryDialog opened on its decoded fields, the environment's dialog-open
// flag set while it is open. Returns the edited entry, encoded, on OK; nothing when cancelled.
std::optional<std::string> EditEntry(
    KorvaEnvironment& environment, QWidget* owner, std::string_view entry);
