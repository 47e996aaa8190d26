#include "dialogs/NameDialog.h"

#include "images/ClientFrame.h"
#include "platform/Text.h"

NameDialog::NameDialog(const KorvaEnvironment& environment, QWidget* owner, std::string value,
    std::string prompt, std::string_view caption)
    : platform::Dialog(owner,
        caption.empty() ? platform::Cp932FromUtf8("名前変更ダイアログ") : std::string(caption), 185,
        54)
    , environment_(environment)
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
    const platform::ColorRef background = environment_.Colour(ColourRole::Background);
    const platform::ColorRef border = environment_.Colour(ColourRole::Border);
    PaintClientFrame(dc, ClientRect(), background, border);
    if (!prompt_.empty()) {
        dc.SetBkMode(platform::BackgroundMode::Opaque);
        dc.SetBkColor(background);
        dc.SetTextColor(environment_.Colour(ColourRole::Text));
        dc.TextOut(10, 5, prompt_);
    }
}

int AskName(KorvaEnvironment& environment, QWidget* owner, std::string& value,
    std::string_view prompt, std::string_view caption)
{
    NameDialog dialog(environment, owner, value, std::string(prompt), caption);
    const ScopedDialogOpen open(environment);
    const int result = dialog.DoModal();
    if (result != platform::IDOK)
        return platform::IDCANCEL;
    value = dialog.Value();
    return platform::IDOK;
}
