#include "launcher/EntryDialog.h"

#include "images/ClientFrame.h"
#include "platform/MessageBox.h"
#include "platform/Text.h"

EntryDialog::EntryDialog(const KorvaEnvironment& environment, QWidget* owner, EntryFields fields)
    : platform::Dialog(owner, platform::Cp932FromUtf8("設定ダイアログ"), 190, 116)
    , environment_(environment)
    , fields_(std::move(fields))
{
    // Labels above their fields, top to bottom: title, path, working folder, parameters.
    const struct {
        int id;
        const char* label;
    } rows[] = {
        { kEntryTitleId, "タイトル" },
        { kEntryProgramId, "パス" },
        { kEntryFolderId, "実行時フォルダ" },
        { kEntryParametersId, "パラメータ" },
    };
    // The labels have no id of their own; each gets a distinct one, in their order.
    constexpr int kFirstLabelId = 201;
    for (int row = 0; row < 4; ++row) {
        AddStatic(kFirstLabelId + row, platform::Cp932FromUtf8(rows[row].label),
            { 10, 4 + 22 * row, 56, 8 });
        AddEdit(rows[row].id, { 44, 13 + 22 * row, 136, 12 });
    }
    AddButton(platform::IDOK, "OK", { 79, 98, 50, 12 }, platform::ButtonRole::Default);
    AddButton(platform::IDCANCEL, platform::Cp932FromUtf8("ｷｬﾝｾﾙ"), { 134, 98, 50, 12 });
}

EntryDialog::~EntryDialog() = default;

void EntryDialog::OnInitDialog()
{
    SetItemText(kEntryTitleId, fields_.title);
    SetItemText(kEntryProgramId, fields_.program);
    SetItemText(kEntryFolderId, fields_.folder);
    SetItemText(kEntryParametersId, fields_.parameters);
    SetTopmost(true);
    FocusItem(kEntryTitleId);
}

void EntryDialog::OnOk()
{
    EntryFields typed { ItemText(kEntryTitleId), ItemText(kEntryProgramId),
        ItemText(kEntryParametersId), ItemText(kEntryFolderId) };
    // The stored entry separates its fields by "|" and has no escape for it.
    for (const std::string* field :
        { &typed.title, &typed.program, &typed.parameters, &typed.folder }) {
        if (HoldsFieldSeparator(*field)) {
            platform::MessageBox(platform::Cp932FromUtf8("「|"
                                                         "」は使えません。タイトル、パス、パラメー"
                                                         "タ、実行時フォルダから除いてください。"),
                platform::Cp932FromUtf8("設定ダイアログ"),
                platform::MB_OK | platform::MB_ICONEXCLAMATION);
            return;
        }
    }
    fields_ = std::move(typed);
    platform::Dialog::OnOk();
}

void EntryDialog::OnPaint(platform::Dc& dc, const platform::Rect&)
{
    PaintClientFrame(dc, ClientRect(), environment_.Colour(ColourRole::Background),
        environment_.Colour(ColourRole::Border));
}

std::optional<std::string> EditEntry(
    KorvaEnvironment& environment, QWidget* owner, std::string_view entry)
{
    EntryDialog dialog(environment, owner, DecodeEntry(entry));
    const ScopedDialogOpen open(environment);
    const int result = dialog.DoModal();
    if (result != platform::IDOK)
        return std::nullopt;
    const EntryFields& fields = dialog.Fields();
    return EncodeEntry(fields.title, fields.program, fields.parameters, fields.folder);
}
