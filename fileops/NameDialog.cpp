#include "fileops/NameDialog.h"

#include "app/CKorvaApp.h"
#include "images/ClientFrame.h"
#include "platform/Text.h"

namespace {

platform::ColorRef AppColour(ColourRole role, platform::ColorRef fallback)
{
    const CKorvaApp* app = KorvaApp();
    return app ? app->Colour(role) : fallback;
}

} // namespace

NameDialog::NameDialog(QWidget* owner, std::string value, std::string prompt)
    : platform::Dialog(owner, platform::Cp932FromUtf8("名前変更ダイアログ"), 185, 54)
    , value_(std::move(value))
    , prompt_(std::move(prompt))
{
    AddEdit(kNameEditId, { 14, 12, 153, 12 });
    AddButton(platform::IDOK, "OK", { 70, 35, 50, 10 }, platform::ButtonRole::Default);
    AddButton(platform::IDCANCEL, platform::Cp932FromUtf8("ｷｬﾝｾﾙ"), { 127, 35, 50, 10 });
}

NameDialog::~NameDialog() = default;

void NameDialog::OnInitDialog()
{
    SetItemText(kNameEditId, value_);
    SetTopmost(true);
    FocusItem(kNameEditId);
}

void NameDialog::OnOk()
{
    value_ = ItemText(kNameEditId);
    platform::Dialog::OnOk();
}

void NameDialog::OnPaint(platform::Dc& dc, const platform::Rect&)
{
    const platform::ColorRef background = AppColour(ColourRole::Background, 0xC0C0C0);
    const platform::ColorRef border = AppColour(ColourRole::Border, 0x000000);
    PaintClientFrame(dc, ClientRect(), background, border);
    if (!prompt_.empty()) {
        dc.SetBkMode(platform::BackgroundMode::Opaque);
        dc.SetBkColor(background);
        dc.SetTextColor(AppColour(ColourRole::Text, 0x000000));
        dc.TextOut(10, 5, prompt_);
    }
}

int AskName(QWidget* owner, std::string& value, std::string_view prompt)
{
    NameDialog dialog(owner, value, std::string(prompt));
    const int result = dialog.DoModal();
    if (result != platform::IDOK)
        return platform::IDCANCEL;
    value = dialog.Value();
    return platform::IDOK;
}
