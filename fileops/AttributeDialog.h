#pragma once

// AttributeDialog: the attribute and date dialog (resource 114, "属性変更ダイアログ", 185 x 94
// dialog units, the framework's standard look): check boxes for read-only, hidden, system and
// archive ("ファイル"), and an edit field with the modification time as a date text
// (fileops/DateText.h). OK with a date text that names no real date shows a message and keeps the
// dialog open, so nothing is changed from a text that cannot be read.

#include "platform/Dialog.h"

#include <cstdint>
#include <string>

inline constexpr int kAttributeDialogResource = 114;
inline constexpr int kAttributeDateId = 101;
inline constexpr int kAttributeReadOnlyId = 112;
inline constexpr int kAttributeHiddenId = 113;
inline constexpr int kAttributeArchiveId = 115;
inline constexpr int kAttributeSystemId = 116;

class AttributeDialog : public platform::Dialog {
    Q_OBJECT
public:
    explicit AttributeDialog(QWidget* owner);
    ~AttributeDialog() override;

    // Exchanged with the controls when the dialog opens and when OK ends it; each flag 0 or 1.
    std::string dateText;
    std::int16_t readOnly = 0;
    std::int16_t hidden = 0;
    std::int16_t system = 0;
    std::int16_t archive = 0;

protected:
    void OnInitDialog() override;
    void OnOk() override;
};
