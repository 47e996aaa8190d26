#include "panes/ChoicePopup.h"

#include "images/ClientFrame.h"
#include "panes/FilePane.h"
#include "panes/OwnerDrawList.h"
#include "platform/Text.h"

namespace {

constexpr int kChoiceColumnWidth = 150;
constexpr int kChoiceItemHeight = 25;

constexpr const char* kManualItems[]
    = { "用途別マニュアル", "はじめに", "ツールバー", "上部ウインドウ", "左側ウインドウ",
          "右側ウインドウ", "下部ウインドウ", "ツリーウインドウ", "任意の画面上" };
constexpr const char* kColourItems[] = { "画面全体背景", "ボタンテキスト", "ファイル",
    "リードファイル", "システムファイル", "隠しファイル", "ディレクトリ", "ボーダー" };
constexpr const char* kFontItems[]
    = { "ファイルフォント", "メニューフォント大", "メニューフォント小" };

template <std::size_t N> std::vector<std::string> Converted(const char* const (&items)[N])
{
    std::vector<std::string> converted;
    converted.reserve(N);
    for (const char* item : items)
        converted.push_back(platform::Cp932FromUtf8(item));
    return converted;
}

// The popups' titles: the name of the set they show, as the menus and the manual call it.
std::string ChoiceTitle(int set)
{
    switch (set) {
    case kChoiceMasks:
        return platform::Cp932FromUtf8("マスク指定");
    case kChoiceColours:
        return platform::Cp932FromUtf8("色指定");
    case kChoiceFonts:
        return platform::Cp932FromUtf8("フォント");
    case kChoiceManuals:
        return platform::Cp932FromUtf8("マニュアル");
    case kChoiceQuickFolders:
        return platform::Cp932FromUtf8("クイックフォルダ");
    default:
        return {};
    }
}

// Where the popups open, from the main window's top-left corner.
constexpr int kPopupOffsetX[] = { 150, 300 };
constexpr int kPopupOffsetY = 100;

} // namespace

bool IsStoredChoiceSet(int set)
{
    return set == kChoiceMasks || set == kChoiceQuickFolders;
}

std::vector<std::string> ChoiceItems(int set)
{
    switch (set) {
    case kChoiceColours: {
        static const std::vector<std::string> items = Converted(kColourItems);
        return items;
    }
    case kChoiceFonts: {
        static const std::vector<std::string> items = Converted(kFontItems);
        return items;
    }
    case kChoiceManuals: {
        static const std::vector<std::string> items = Converted(kManualItems);
        return items;
    }
    default:
        return {};
    }
}

ChoicePopup::ChoicePopup(int kind, FilePane& owner)
    : platform::Window(&owner, Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint)
    , kind_(kind == 2 ? 2 : 1)
    , owner_(owner)
    , list_(std::make_unique<OwnerDrawList>(owner.Environment(),
          ListStyle {
              .drawing = DrawingStyle::TextButton,
              .frame = FrameStyle::Bevel,
              .cell = { kChoiceColumnWidth, kChoiceItemHeight },
          }))
{
    list_->Create(this, kChoiceListId, ListVariant::SingleColumn);
    list_->SetHotRect(0, 0, 0, 0, 0);
    list_->SetFont(FontRole::LargeMenu);
    list_->DragAcceptFiles(false);
    list_->show();
    hide();
}

ChoicePopup::~ChoicePopup() = default;

void ChoicePopup::Fill(int set)
{
    currentSet_ = set;
    setWindowTitle(platform::FromCp932(ChoiceTitle(set)));
    OwnerDrawList& list = *list_;
    list.Clear();
    // The rows take the menu row height of the panel lists as it stands now. The geometry call
    // also makes the list accept dropped files, which only the quick-folder set keeps.
    const KorvaEnvironment& environment = owner_.Environment();
    list.SetGeometry(kChoiceColumnWidth, environment.MenuRowHeight());
    list.DragAcceptFiles(false);

    const std::vector<std::string> items = IsStoredChoiceSet(set)
        ? owner_.Host().StoredChoices(static_cast<ChoiceSet>(set))
        : ChoiceItems(set);
    for (const std::string& item : items)
        list.Add(item);
    if (set == kChoiceQuickFolders)
        list.DragAcceptFiles(true);

    const int width = list.ColumnWidth();
    const int height = list.GetCount() * list.ItemHeight();
    list.setGeometry(10, 10, width, height);

    // The pane's top-level window is the main window.
    QPoint origin;
    if (QWidget* top = owner_.window(); top && top != this)
        origin = top->frameGeometry().topLeft();
    move(origin + QPoint(kPopupOffsetX[kind_ - 1], kPopupOffsetY));
    resize(width + 20, height + 50);
}

void ChoicePopup::OpenChoice(int set)
{
    const int previous = currentSet_;
    const bool wasShown = shown_;
    Fill(set);
    if (!wasShown) {
        ShowPopup();
        return;
    }
    if (kind_ == 1) {
        HideBoth();
        if (previous == set)
            owner_.TakeFocus();
        else
            ShowPopup();
        return;
    }
    HidePopup();
    if (previous != set)
        ShowPopup();
}

void ChoicePopup::ShowPopup()
{
    shown_ = true;
    show();
}

void ChoicePopup::HidePopup()
{
    shown_ = false;
    hide();
}

void ChoicePopup::HideBoth()
{
    // The popups of a pane are its only children of this class.
    for (QObject* child : owner_.children()) {
        if (auto* popup = dynamic_cast<ChoicePopup*>(child))
            popup->HidePopup();
    }
}

void ChoicePopup::Choose(int index)
{
    if (index < 0 || index >= list_->GetCount())
        return;
    HideBoth();
    owner_.TakeFocus();
    owner_.Host().Choose(owner_, static_cast<ChoiceSet>(currentSet_), index);
}

void ChoicePopup::EditItem(int index)
{
    if (!IsStoredChoiceSet(currentSet_))
        return;
    if (index < 0 || index >= list_->GetCount())
        return;
    if (owner_.Host().EditChoice(static_cast<ChoiceSet>(currentSet_), index, this))
        Fill(currentSet_);
}

platform::MessageResult ChoicePopup::OnMessage(
    std::uint32_t message, platform::WParam first, platform::LParam second)
{
    if (message == kListNotifyMessage && first == kChoiceListId) {
        const int code = static_cast<int>(static_cast<std::uint32_t>(second) >> 16);
        if (code == kNotifySelChange)
            Choose(list_->GetCurSel());
        return 0;
    }
    if (message == kListRightPressMessage) {
        EditItem(platform::SignedParam(first));
        return 0;
    }
    return platform::Window::OnMessage(message, first, second);
}

void ChoicePopup::OnPaint(platform::Dc& dc, const platform::Rect&)
{
    const KorvaEnvironment& environment = owner_.Environment();
    PaintClientFrame(dc, ClientRect(), environment.Colour(ColourRole::Background),
        environment.Colour(ColourRole::Border));
}
