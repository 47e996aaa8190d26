#include "fileops/AttributeDialog.h"

#include "fileops/DateText.h"
#include "platform/MessageBox.h"
#include "platform/Text.h"

AttributeDialog::AttributeDialog(QWidget* owner)
    : platform::Dialog(owner, platform::Cp932FromUtf8("属性変更ダイアログ"), 185, 94)
{
    AddCheckBox(kAttributeReadOnlyId, platform::Cp932FromUtf8("リードオンリー"), { 13, 7, 77, 9 });
    AddCheckBox(kAttributeHiddenId, platform::Cp932FromUtf8("隠しファイル"), { 102, 7, 77, 9 });
    AddCheckBox(kAttributeSystemId, platform::Cp932FromUtf8("システム"), { 13, 29, 77, 9 });
    AddCheckBox(kAttributeArchiveId, platform::Cp932FromUtf8("ファイル"), { 102, 29, 77, 9 });
    AddStatic(0, platform::Cp932FromUtf8("日付"), { 21, 45, 20, 8 });
    AddEdit(kAttributeDateId, { 34, 55, 125, 12 });
    AddButton(platform::IDOK, "OK", { 67, 76, 50, 14 }, platform::ButtonRole::Default);
    AddButton(platform::IDCANCEL, platform::Cp932FromUtf8("ｷｬﾝｾﾙ"), { 125, 75, 50, 14 });
}

AttributeDialog::~AttributeDialog() = default;

void AttributeDialog::OnInitDialog()
{
    SetItemText(kAttributeDateId, dateText);
    SetChecked(kAttributeReadOnlyId, readOnly != 0);
    SetChecked(kAttributeHiddenId, hidden != 0);
    SetChecked(kAttributeSystemId, system != 0);
    SetChecked(kAttributeArchiveId, archive != 0);
}

void AttributeDialog::OnOk()
{
    const std::string text = ItemText(kAttributeDateId);
    if (!ReadDateText(text)) {
        platform::MessageBox(platform::Cp932FromUtf8("日付が正しくありません。\n"
                                                     "年-月-日 時:分:秒 を 96-05-17 13:45:00 "
                                                     "の形で入力してください。"),
            {}, platform::MB_OK | platform::MB_ICONEXCLAMATION);
        FocusItem(kAttributeDateId);
        return;
    }
    dateText = text;
    readOnly = IsChecked(kAttributeReadOnlyId) ? 1 : 0;
    hidden = IsChecked(kAttributeHiddenId) ? 1 : 0;
    system = IsChecked(kAttributeSystemId) ? 1 : 0;
    archive = IsChecked(kAttributeArchiveId) ? 1 : 0;
    platform::Dialog::OnOk();
}
