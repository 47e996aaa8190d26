#include "panes/FilePane.h"

#include "images/ClientFrame.h"
#include "model/DriveEntries.h"
#include "model/FileEntry.h"
#include "panes/ChangeFolder.h"
#include "panes/ChoicePopup.h"
#include "panes/CommandPanel.h"
#include "panes/DelButton.h"
#include "panes/InfoLabel.h"
#include "platform/DosFs.h"
#include "platform/Text.h"

#include <QImage>
#include <QResizeEvent>
#include <algorithm>
#include <cstdlib>

namespace {

struct DisplayModeStyle {
    DrawingStyle drawing = DrawingStyle::FileRow;
    FrameStyle frame = FrameStyle::FileRow;
    platform::Size cell {}; // picture modes; text modes measure theirs
    int letters = 0; // text modes: the columns shown, from column 6 of the entry line
};

constexpr DisplayModeStyle kDisplayModes[kDisplayModeCount] = {
    { .drawing = DrawingStyle::FileCell, .frame = FrameStyle::FileCell, .cell = { 160, 120 } },
    { .drawing = DrawingStyle::FileCell, .frame = FrameStyle::FileCell, .cell = { 140, 120 } },
    { .drawing = DrawingStyle::FileCell, .frame = FrameStyle::FileCell, .cell = { 120, 120 } },
    { .drawing = DrawingStyle::FileCell, .frame = FrameStyle::FileCell, .cell = { 100, 100 } },
    { .drawing = DrawingStyle::FileRow, .frame = FrameStyle::FileRow, .letters = 13 },
    { .drawing = DrawingStyle::FileRow, .frame = FrameStyle::FileRow, .letters = 22 },
    { .drawing = DrawingStyle::FileRow, .frame = FrameStyle::FileRow, .letters = 31 },
    { .drawing = DrawingStyle::FileRow, .frame = FrameStyle::FileRow, .letters = 37 },
};

bool IsPictureMode(int mode)
{
    return mode >= 0 && mode < kFirstTextDisplayMode;
}

} // namespace

FilePane::FilePane(KorvaEnvironment& environment, PaneHost& host, QWidget* parent)
    : platform::Window(parent)
    , environment_(environment)
    , host_(host)
{
    Create();
}

FilePane::~FilePane() = default;

void FilePane::CreateList(
    std::unique_ptr<OwnerDrawList>& list, int id, ListVariant variant, const ListStyle& style)
{
    list = std::make_unique<OwnerDrawList>(environment_, style);
    list->Create(this, id, variant);
}

void FilePane::Create()
{
    creating_ = true;
    parentView_ = parentWidget();
    setAttribute(Qt::WA_OpaquePaintEvent);

    CreateList(fileList_, kFileListId, ListVariant::MultipleSelection, kFileListStyle);
    fileList_->SetHotRect(1, 0, 0, 20, 25);
    fileList_->sampleFolder = environment_.SampleFolder();
    fileList_->programFolder = environment_.ProgramFolder();
    fileList_->Data().sortMode = 0;
    fileList_->SetDisplayModeValue(5);
    fileList_->SetSampleSize(150, 90);
    fileList_->SetDropHandler(
        [this](OwnerDrawList&, platform::MemoryHandle drop) { host_.DropOnFileList(*this, drop); });

    std::string current;
    if (platform::GetCurrentFolder(0, current) == 0) {
        if (current.size() >= 2 && current.compare(current.size() - 2, 2, ":\\") == 0)
            current.pop_back();
        folder_ = current;
    }
    mask_ = "*.*";

    CreateList(navigationList_, kNavigationListId, ListVariant::SingleSelection,
        {
            .drawing = DrawingStyle::NavigationButton,
            .frame = FrameStyle::Bevel,
            .cell = { 60, 20 },
        });
    for (char digit = '0'; digit <= '8'; ++digit)
        navigationList_->Add(std::string(1, digit));

    CreateList(driveList_, kDriveListId, ListVariant::SingleSelection,
        {
            .drawing = DrawingStyle::DriveButton,
            .frame = FrameStyle::Bevel,
            .cell = { 50, 35 },
        });
    FillDriveList();

    CreateList(pageList_, kPageListId, ListVariant::SingleSelection,
        {
            .drawing = DrawingStyle::TextButton,
            .frame = FrameStyle::Bevel,
            .cell = { 60, 20 },
            .inset = { -1, -2 },
        });
    FillCommandPages(*pageList_);
    CreateList(commandList_, kCommandListId, ListVariant::SingleSelection,
        {
            .drawing = DrawingStyle::CommandButton,
            .frame = FrameStyle::Bevel,
            .cell = { 110, 20 },
            .inset = { -1, -2 },
        });
    FillCommands(*commandList_, *pageList_, environment_.MenuDispMode());
    // The command panel writes with the large menu font, whose height its rows are made for.
    pageList_->SetFont(FontRole::LargeMenu);
    commandList_->SetFont(FontRole::LargeMenu);

    label_ = new InfoLabel(environment_, InfoLabel::kSideBySide);
    label_->Create(this, kInfoLabelId);
    label_->SetDropHandler(
        [this](InfoLabel&, platform::MemoryHandle drop) { host_.DropOnLabel(*this, drop); });
    popup1_ = new ChoicePopup(1, *this);
    popup2_ = new ChoicePopup(2, *this);

    delButton_ = new DelButton(environment_, this);
    delButton_->SetDropHandler(
        [this](DelButton&, platform::MemoryHandle drop) { host_.DropOnDelete(*this, drop); });
    delButton_->hide();

    creating_ = false;
}

void FilePane::FillDriveList()
{
    driveList_->Clear();
    for (const std::string& entry : DriveEntries())
        driveList_->Add(entry);
    if (driveList_->GetCount() > 0)
        driveList_->SetCurSel(0);
}

ChoicePopup* FilePane::Popup(int kind) const
{
    if (kind == 1)
        return popup1_;
    if (kind == 2)
        return popup2_;
    return nullptr;
}

const std::string& FilePane::LabelText(int n) const
{
    return label_->Text(n);
}

void FilePane::ShowLabelTexts(std::string usage, std::string folder, std::string third)
{
    label_->ShowTexts(usage, folder, third);
}

// --- display modes and layout ----------------------------------------------------------------

platform::Size FilePane::DisplayModeCell(int mode) const
{
    if (mode < 0 || mode >= kDisplayModeCount)
        return {};
    const DisplayModeStyle& style = kDisplayModes[mode];
    if (IsPictureMode(mode))
        return style.cell;
    const platform::Font& font = environment_.FileFont();
    QImage surface(1, 1, QImage::Format_RGB32);
    platform::Dc dc(&surface);
    dc.SelectFont(&font);
    const int letters
        = dc.GetTextExtent(std::string(static_cast<std::size_t>(style.letters), 'X')).cx;
    const int row = std::abs(font.Record().height) + 2;
    return { letters + row + 5 * row, row };
}

int FilePane::DisplayMode() const
{
    return fileList_->DisplayMode();
}

void FilePane::SetDisplayMode(int mode)
{
    if (creating_ || mode < 0 || mode >= kDisplayModeCount)
        return;
    const DisplayModeStyle& style = kDisplayModes[mode];
    fileList_->SetStyles(style.drawing, style.frame);
    fileList_->SetDisplayModeValue(mode);
    const platform::Size cell = DisplayModeCell(mode);
    fileList_->SetGeometry(cell.cx, cell.cy);
    if (IsPictureMode(mode))
        fileList_->SetHotRect(1, 0, 95, 20, 120);
    else
        fileList_->SetHotRect(1, 0, 0, 20, 25);
    LayoutPane(PaneLayout::FileListOnly);
    FileListHooks defaults;
    FileListHooks& hooks = fileList_->Data().hooks ? *fileList_->Data().hooks : defaults;
    hooks.LoadStore(fileList_->Data(), folder_);
    fileList_->update();
}

void FilePane::PlaceFileList(int h)
{
    const int W = width();
    const int H = height();
    const bool full = environment_.MenuDispMode() != 2;
    const int top = full ? 3 * h + 10 : 2 * h + 10;
    const int listHeight = std::max(full ? H - 4 * h - 13 : H - 3 * h - 13, 0);
    int listWidth = std::max(W - 60, 0);
    if (IsPictureMode(fileList_->DisplayMode()) && fileList_->ColumnWidth() > 0)
        listWidth = listWidth / fileList_->ColumnWidth() * fileList_->ColumnWidth();
    fileList_->setGeometry(55, top, listWidth, listHeight);
}

void FilePane::LayoutPane(PaneLayout scope)
{
    if (creating_)
        return;
    const int H = height();
    const int h = environment_.MenuRowHeight();
    if (H - 2 * h < 0)
        return;
    const bool full = environment_.MenuDispMode() != 2;

    navigationList_->SetGeometry(navigationList_->ColumnWidth(), h);
    driveList_->SetGeometry(driveList_->ColumnWidth(), h + 4);
    pageList_->SetGeometry(pageList_->ColumnWidth(), h);
    commandList_->SetGeometry(full ? 110 : 25, h);
    const int mode = fileList_->DisplayMode();
    if (mode >= 0 && mode < kDisplayModeCount) {
        const platform::Size cell = DisplayModeCell(mode);
        fileList_->SetGeometry(cell.cx, cell.cy);
    }

    if (scope == PaneLayout::Full) {
        const int driveHeight = std::max(H - 10 - 3 * h, 0);
        delButton_->setGeometry(5, 10, 38, 38);
        if (full) {
            pageList_->setGeometry(50, 5, 120, 2 * h);
            commandList_->setGeometry(200, 5, 440, 2 * h);
            if (label_)
                LayoutLabel(55, 2 * h + 8, 550, h);
            navigationList_->setGeometry(55, H - h - 5, 590, h);
        } else {
            pageList_->setGeometry(0, 0, 0, 0);
            commandList_->setGeometry(50, 5, 600, h);
            if (label_)
                LayoutLabel(50, h + 8, 500, h);
            navigationList_->setGeometry(55, H - h - 5, 560, h);
        }
        driveList_->setGeometry(5, 2 * h + 5, 50, driveHeight);
        delButton_->DragAcceptFiles(true);
    }
    PlaceFileList(h);

    const ResizeState sizing = environment_.GetResizeState();
    if (sizing == ResizeState::FirstSizing && paneNumber_ == 1)
        ChangeFolder(*this, "");
    if (sizing != ResizeState::BeforeFirstSizing && !shown_) {
        commandList_->show();
        pageList_->show(); // the number-only form hides it by its size of 0 x 0
        if (label_)
            ShowLabel();
        driveList_->show();
        navigationList_->show();
        fileList_->show();
        delButton_->show();
        shown_ = true;
    }
}

void FilePane::resizeEvent(QResizeEvent* event)
{
    platform::Window::resizeEvent(event);
    if (environment_.GetResizeState() != ResizeState::BeforeFirstSizing)
        LayoutPane(PaneLayout::Full);
}

void FilePane::OnTimer(unsigned id)
{
    platform::Window::OnTimer(id);
    if (id == kMakerWatchTimer)
        host_.MakerWatchTick(*this);
}

void FilePane::OnPaint(platform::Dc& dc, const platform::Rect&)
{
    PaintClientFrame(dc, ClientRect(), environment_.Colour(ColourRole::Background),
        environment_.Colour(ColourRole::Border));
}

// --- popups ----------------------------------------------------------------------------------

void FilePane::LayoutLabel(int x, int y, int width, int height)
{
    label_->setGeometry(x, y, width, height);
    label_->DragAcceptFiles(true);
}

void FilePane::ShowLabel()
{
    label_->show();
}

void FilePane::HidePopup(int kind)
{
    if (ChoicePopup* popup = Popup(kind))
        popup->HidePopup();
}

void FilePane::HidePopups()
{
    HidePopup(1);
    HidePopup(2);
}

void FilePane::EndNavigation()
{
    HidePopups();
    fileList_->TakeFocus();
}

// --- messages and notifications --------------------------------------------------------------

platform::MessageResult FilePane::OnMessage(
    std::uint32_t message, platform::WParam first, platform::LParam second)
{
    switch (message) {
    case kListNotifyMessage:
        OnListNotify(first, static_cast<int>(static_cast<std::uint32_t>(second) >> 16));
        return 0;
    case kPaneProgramGroupsMessage:
    case kPaneExtensionMenuMessage:
    case kPaneProgramGroups2Message:
    case kPaneCopyWindowMessage:
    case kPaneCloseMainMessage:
        host_.ToFrame(*this, message, first, second);
        return 0;
    case kPaneNothingMessage:
        return 0;
    case kPaneRefreshMessage:
        Refresh();
        return 0;
    case kPaneOpenCaretMessage:
        if (platform::SignedParam(first) == -1)
            HidePopups();
        else {
            // A press on a name moves the caret without a selection change: report it here.
            ReportCaretName();
            OpenCaretEntry();
            EndNavigation();
        }
        return 0;
    case kPaneRenameMessage:
        host_.RenameItem(*this, platform::SignedParam(first));
        return 0;
    default:
        return platform::Window::OnMessage(message, first, second);
    }
}

void FilePane::OnListNotify(int id, int code)
{
    if (code == kNotifyDoubleClick) {
        if (id == kFileListId)
            host_.FileDoubleClicked(*this);
        return;
    }
    if (code != kNotifySelChange)
        return;
    switch (id) {
    case kFileListId:
        ReportCaretName();
        break;
    case kNavigationListId:
        Navigate(navigationList_->GetCurSel());
        break;
    case kDriveListId:
        ChooseDrive();
        break;
    case kCommandListId: {
        if (const auto command = CommandOfItem(commandList_->GetText(commandList_->GetCurSel())))
            RunCommand(*command);
        break;
    }
    case kPageListId:
        ChoosePage();
        break;
    default:
        break;
    }
}

void FilePane::ChooseDrive()
{
    const std::string item = driveList_->GetText(driveList_->GetCurSel());
    if (item.size() > 2)
        ChangeFolder(*this, std::string_view(item).substr(2));
    EndNavigation();
}

void FilePane::ChoosePage()
{
    ShowCommandPage(*commandList_, pageList_->GetCurSel());
}

void FilePane::Navigate(int index)
{
    OwnerDrawList& list = *fileList_;
    switch (index) {
    case 0:
        OpenQuickFolderChoices();
        return;
    case 1:
        ChangeFolder(*this, folder_.substr(0, 2) + "\\");
        break;
    case 2:
        ChangeFolder(*this, "..");
        break;
    case 3:
        list.SetTopIndex(0);
        break;
    case 4:
        list.ScrollPages(-1);
        break;
    case 5:
        list.ScrollColumns(-1);
        break;
    case 6:
        list.ScrollColumns(1);
        break;
    case 7:
        list.ScrollPages(1);
        break;
    case 8:
        if (list.GetCount() > 0)
            list.SetTopIndex(list.GetCount() - 1);
        break;
    default:
        return;
    }
    EndNavigation();
}

void FilePane::OpenCaretEntry()
{
    OwnerDrawList& list = *fileList_;
    const int caret = list.GetCaretIndex();
    if (list.GetCount() == 0 || caret < 0 || caret >= list.GetCount())
        return;
    const ParsedEntry entry = ParseEntry(list.GetText(caret));
    if (entry.kind != EntryKind::File)
        ChangeFolder(*this, entry.FileName());
}

void FilePane::Refresh()
{
    ChangeFolder(*this, folder_);
}

void FilePane::RunCommand(Command command)
{
    if (const auto mode = DisplayModeOfCommand(command)) {
        SetDisplayMode(*mode);
        HidePopups();
        return;
    }
    if (const auto sortMode = SortModeOfCommand(command)) {
        fileList_->Data().sortMode = *sortMode;
        ChangeFolder(*this, "");
        HidePopups();
        return;
    }
    switch (command) {
    case Command::Redisplay:
        ChangeFolder(*this, "");
        break;
    case Command::ChooseMask:
        OpenMaskChoices();
        return;
    default:
        host_.RunCommand(*this, command);
        break;
    }
    HidePopups();
}

// --- the host --------------------------------------------------------------------------------

void FilePane::FollowFolder(std::string_view folder)
{
    host_.FolderChanged(*this, folder);
}

std::string FilePane::CaretLongName() const
{
    const OwnerDrawList& list = *fileList_;
    const int caret = list.GetCaretIndex();
    if (caret < 0 || caret >= list.GetCount())
        return {};
    const ParsedEntry entry = ParseEntry(list.GetText(caret));
    if (entry.kind == EntryKind::Parent)
        return {};
    return platform::LongNameOf(folder_ + "\\" + entry.FileName());
}

void FilePane::ReportCaretName()
{
    host_.CaretNameChanged(*this, CaretLongName());
}

// --- the popups of a command and a navigation button ----------------------------------------

void FilePane::OpenMaskChoices()
{
    popup2_->OpenChoice(kChoiceMasks);
}

void FilePane::OpenQuickFolderChoices()
{
    popup1_->OpenChoice(kChoiceQuickFolders);
}
