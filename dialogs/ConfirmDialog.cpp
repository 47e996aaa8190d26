#include "dialogs/ConfirmDialog.h"

#include "images/ClientFrame.h"
#include "platform/Text.h"

namespace {

// The literal pieces of a kind's lines (UTF-8) and where the names go. A line is its text, then
// the name it names (none, first or second), then its suffix.
enum class Name { None, First, Second };

// A line that is `Shown::WithName` is empty when its name is.
enum class Shown { Always, WithName };

struct LinePattern {
    const char* text = "";
    Name name = Name::None;
    const char* suffix = "";
    Shown shown = Shown::Always;
};

struct KindLines {
    ConfirmKind kind;
    LinePattern lines[3];
};

constexpr const char* kIndent = "    ";
constexpr const char* kArrow = "--->";
constexpr const char* kSeveral = "....";
// The second line of a delete question when the entries go to the trash (the second name).
constexpr LinePattern kToTrash { "ごみ箱へ移します：", Name::Second, "", Shown::WithName };

const KindLines kKindLines[] = {
    { ConfirmKind::CopyOne,
        { { "ファイルをコピーします。" }, { kIndent, Name::First }, { kArrow, Name::Second } } },
    { ConfirmKind::CopySeveral,
        { { "ファイル（複数）をコピーします。" }, { kIndent, Name::First, kSeveral },
            { kArrow, Name::Second, kSeveral } } },
    { ConfirmKind::ParentIntoChild,
        { { "エラー：親フォルダーを子フォルダーにコピー！" }, { kIndent, Name::First },
            { kArrow, Name::Second } } },
    { ConfirmKind::FolderExists,
        { { "同じ名前のフォルダーが存在します。" }, { "フォルダーを削除してください。" },
            { "", Name::First } } },
    { ConfirmKind::KeepSources, { { "送り元を残しますか？" } } },
    { ConfirmKind::Overwrite,
        { { "同じ名前のファイルが存在します。" }, { "上書きしますか。" }, { "", Name::First } } },
    { ConfirmKind::ReadError,
        { { "エラー：リードエラー !" }, { kIndent, Name::First }, { kArrow, Name::Second } } },
    { ConfirmKind::DiskFull,
        { { "エラー：ディスクがいっぱいです!" }, { kIndent, Name::First },
            { kArrow, Name::Second } } },
    { ConfirmKind::WriteError,
        { { "エラー：ライトエラー！" }, { kIndent, Name::First }, { kArrow, Name::Second } } },
    { ConfirmKind::RemakeSamples,
        { { "サンプルデータがすでに存在します。" }, { "再度作成しますか？" },
            { "", Name::First } } },
    { ConfirmKind::KeepSamples,
        { { "サンプルデータファイルを保存しますか？" },
            { "大きすぎてサンプルを作れない画像：", Name::First, "", Shown::WithName } } },
    { ConfirmKind::DiscardSamples, { { "サンプルデータファイルを廃棄しますか？" } } },
    { ConfirmKind::DeleteFile, { { "ファイルを消しますか？" }, kToTrash, { "", Name::First } } },
    { ConfirmKind::DeleteFiles,
        { { "ファイルを消しますか？" }, kToTrash, { "", Name::First, kSeveral } } },
    { ConfirmKind::DeleteFolder,
        { { "フォルダーを消しますか？" }, kToTrash, { "", Name::First } } },
    { ConfirmKind::DeleteFolders,
        { { "フォルダーを消しますか？" }, kToTrash, { "", Name::First, kSeveral } } },
    { ConfirmKind::DeleteForGood,
        { { "ごみ箱に移せません。" }, { "完全に消しますか？" }, { "", Name::First } } },
    { ConfirmKind::DeleteSeveralForGood,
        { { "ごみ箱に移せません。" }, { "完全に消しますか？" }, { "", Name::First, kSeveral } } },
};

std::string BuildLine(const LinePattern& pattern, std::string_view first, std::string_view second)
{
    const std::string_view name = pattern.name == Name::First ? first
        : pattern.name == Name::Second                        ? second
                                                              : std::string_view();
    if (pattern.shown == Shown::WithName && name.empty())
        return {};
    return platform::Cp932FromUtf8(pattern.text) + std::string(name) + pattern.suffix;
}

// Where the painted lines start, in client pixels.
constexpr int kLineX = 10;
constexpr int kLineY[3] = { 15, 30, 45 };
constexpr int kLinePitch = 15;

} // namespace

std::array<std::string, 3> ConfirmLines(
    ConfirmKind kind, std::string_view first, std::string_view second)
{
    std::array<std::string, 3> lines;
    for (const KindLines& entry : kKindLines) {
        if (entry.kind != kind)
            continue;
        for (int i = 0; i < 3; ++i)
            lines[i] = BuildLine(entry.lines[i], first, second);
    }
    return lines;
}

ConfirmDialog::ConfirmDialog(const KorvaEnvironment& environment, QWidget* owner, ConfirmKind kind)
    : platform::Dialog(owner, platform::Cp932FromUtf8("確認ダイアログ"), 209, 69)
    , environment_(environment)
    , kind_(kind)
{
    AddButton(platform::IDOK, "OK", { 91, 50, 50, 14 }, platform::ButtonRole::Default);
    AddButton(platform::IDCANCEL, platform::Cp932FromUtf8("ｷｬﾝｾﾙ"), { 150, 50, 50, 14 });
}

ConfirmDialog::~ConfirmDialog() = default;

void ConfirmDialog::SetNames(std::string first, std::string second)
{
    first_ = std::move(first);
    second_ = std::move(second);
}

std::string ConfirmDialog::QuestionText() const
{
    return lines_[0] + "\n" + lines_[1] + "\n" + lines_[2];
}

void ConfirmDialog::OnInitDialog()
{
    SetTopmost(true);
    lines_ = ConfirmLines(kind_, first_, second_);
}

void ConfirmDialog::OnPaint(platform::Dc& dc, const platform::Rect&)
{
    const platform::ColorRef background = environment_.Colour(ColourRole::Background);
    PaintClientFrame(dc, ClientRect(), background, environment_.Colour(ColourRole::Border));
    // The lines stand 15 pixels apart and each is written over the one above with its
    // background: a menu font whose line is taller writes them at the largest size of its face
    // whose ink keeps within 14 of them, so that none covers another.
    const platform::Font& font = lineFont_.ForLine(environment_.LargeMenuFont(), kLinePitch - 1);
    const platform::Font* oldFont = dc.SelectFont(&font);
    dc.SetBkMode(platform::BackgroundMode::Opaque);
    dc.SetBkColor(background);
    dc.SetTextColor(environment_.Colour(ColourRole::Text));
    for (int i = 0; i < 3; ++i) {
        if (!lines_[i].empty())
            dc.TextOut(kLineX, lineFont_.LineTop(kLineY[i], kLineY[i], kLinePitch - 1), lines_[i]);
    }
    dc.SelectFont(oldFont);
}

int Confirm(KorvaEnvironment& environment, QWidget* owner, ConfirmKind kind, std::string_view first,
    std::string_view second)
{
    ConfirmDialog dialog(environment, owner, kind);
    dialog.SetNames(std::string(first), std::string(second));
    const ScopedDialogOpen open(environment);
    const int result = dialog.DoModal();
    return result == platform::IDOK ? platform::IDOK : platform::IDCANCEL;
}
