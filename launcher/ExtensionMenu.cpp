#include "launcher/ExtensionMenu.h"

#include "images/ClientFrame.h"
#include "launcher/EntryDialog.h"
#include "launcher/ProgramEntry.h"
#include "model/FileEntry.h"
#include "model/FileKind.h"
#include "panes/FilePane.h"
#include "platform/Dialog.h"
#include "platform/ProgramStart.h"
#include "platform/Text.h"

#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>

namespace {

std::string Key(const char* name, int index)
{
    return name + std::to_string(index);
}

// The screen rectangle that holds `point` (the primary screen when none does).
QRect ScreenAround(QPoint point)
{
    QScreen* screen = QGuiApplication::screenAt(point);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

// What a section that was never saved offers, so that a new user can open a file at once: MIRSA
// for the pictures, the desktop's default application (xdg-open, started without a shell) for
// everything else. Once the user saves the section these are entries like any other.
std::string FirstEntryFor(std::string_view extension)
{
    const std::int16_t kind = FileKind(extension);
    if (!extension.empty() && (kind == kKindBitmap || kind == kKindPicture))
        return EncodeEntry("MIRSA", "MIRSA", "%P", "");
    return EncodeEntry(platform::Cp932FromUtf8("既定のアプリで開く"), "xdg-open", "%P", "");
}

} // namespace

ExtensionMenu::ExtensionMenu(KorvaEnvironment& environment, QWidget* owner)
    : platform::Window(owner,
        Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
            | Qt::WindowStaysOnTopHint)
    , environment_(environment)
{
    setWindowTitle(platform::FromCp932(platform::Cp932FromUtf8("拡張子別メニュー")));
    const platform::DialogRect client = platform::MapDialogRect({ 0, 0, 185, 96 });
    resize(client.width, client.height);

    const platform::DialogRect button = platform::MapDialogRect({ 3, 2, 50, 10 });
    runButton_ = new QPushButton(platform::FromCp932(platform::Cp932FromUtf8("実行")), this);
    runButton_->setGeometry(button.x, button.y, button.width, button.height);
    FitRunButtonFont();
    connect(runButton_, &QPushButton::clicked, this, [this] { StartFileItself(); });

    entries_ = new OwnerDrawList(environment_, kExtensionEntryStyle);
    entries_->Create(this, kExtensionEntryListId, ListVariant::SingleColumn);
    entries_->SetGeometry(kExtensionEntryStyle.cell.cx, kExtensionEntryStyle.cell.cy);
    entries_->SetFont(FontRole::LargeMenu);
    entries_->SetDropHandler([this](OwnerDrawList& list, platform::MemoryHandle block) {
        DropOnProgramList(list, block,
            [this](std::string_view path, const ProgramDrop& drop) { DropEntry(path, drop); });
    });
    hide();
}

ExtensionMenu::~ExtensionMenu() = default;

void ExtensionMenu::FollowFonts()
{
    FitRunButtonFont();
}

void ExtensionMenu::FitRunButtonFont()
{
    // The button keeps its fixed size; the room of its label is what the style leaves inside.
    QStyleOptionButton option;
    option.initFrom(runButton_);
    option.text = runButton_->text();
    const QRect room
        = runButton_->style()->subElementRect(QStyle::SE_PushButtonContents, &option, runButton_);
    const platform::Font& fitted = runFont_.For(environment_.LargeMenuFont(),
        { platform::Cp932FromUtf8(runButton_->text().toStdString()) }, room.size());
    runButton_->setFont(fitted.QtFont());
}

std::string ExtensionMenu::FilePath() const
{
    return folder_ + "\\" + base_ + extension_;
}

std::string ExtensionMenu::Section() const
{
    return extension_.empty() ? std::string() : extension_.substr(1);
}

void ExtensionMenu::FillMenu(std::string folder, std::string base, std::string extension)
{
    entries_->Clear();
    entries_->DragAcceptFiles(true);
    const QPoint pointer = QCursor::pos();
    folder_ = std::move(folder);
    base_ = std::move(base);
    extension_ = std::move(extension);

    const std::string section = Section();
    for (int i = 0;; ++i) {
        const std::string program = environment_.GetProfileString(section, Key("Program", i));
        if (program.empty())
            break;
        // Stored values are already encoded; encoding them again changes nothing.
        entries_->Add(EncodeEntry(environment_.GetProfileString(section, Key("Title", i)), program,
            environment_.GetProfileString(section, Key("Param", i)),
            environment_.GetProfileString(section, Key("Dir", i))));
    }
    if (entries_->GetCount() == 0 && environment_.GetProfileInt(section, "Count", -1) < 0)
        entries_->Add(FirstEntryFor(extension_));
    entries_->setGeometry(5, 28, 150, 200);
    entries_->show();

    const QRect screen = ScreenAround(pointer);
    int y = pointer.y();
    if (y + 200 > screen.bottom() + 1)
        y = screen.bottom() + 1 - 220;
    resize(160, 240);
    move(pointer.x(), y);
    show();
    raise();
    runButton_->setEnabled(RunsAsProgram());
}

// "実行" starts the file itself: for the DOS program kinds, and for a native program.
bool ExtensionMenu::RunsAsProgram() const
{
    const std::string section = Section();
    for (const char* kind : { "EXE", "BAT", "COM", "PIF" })
        if (section == kind)
            return true;
    return platform::IsNativeProgram(FilePath());
}

void ExtensionMenu::SaveMenu()
{
    const std::string section = Section();
    const int oldCount = environment_.GetProfileInt(section, "Count", 0);
    // The entries and their count go in one rewrite, so that a file that cannot take them all
    // keeps the menu it held, never a part of the new one.
    std::vector<KorvaEnvironment::ProfileWrite> writes;
    int saved = 0;
    for (int i = 0; i < entries_->GetCount(); ++i) {
        const EntryFields fields = SplitEntry(entries_->GetText(i));
        // An entry whose program was edited away would end the reading of the section there and
        // hide every entry after it; it is not stored.
        if (fields.program.empty())
            continue;
        writes.push_back({ section, Key("Program", saved), fields.program });
        writes.push_back({ section, Key("Title", saved), fields.title });
        writes.push_back({ section, Key("Param", saved), fields.parameters });
        writes.push_back({ section, Key("Dir", saved), fields.folder });
        ++saved;
    }
    writes.push_back({ section, "Count", std::to_string(saved) });
    if (!environment_.WriteProfileStrings(writes)) {
        TellSettingsUnsaved(environment_.ProfilePath());
        return;
    }
    for (int i = saved; i < oldCount; ++i)
        for (const char* name : { "Program", "Title", "Param", "Dir" })
            environment_.DeleteProfileKey(section, Key(name, i));
}

void ExtensionMenu::DropEntry(std::string_view path, const ProgramDrop& drop)
{
    switch (drop.kind) {
    case DragSourceKind::FileList:
        if (IsProgramPath(path))
            entries_->Add(EntryOfProgramPath(path));
        break;
    case DragSourceKind::GroupEntry:
        if (drop.BelowLast())
            entries_->Add(EntryOfProgramPath(path));
        break;
    case DragSourceKind::MenuEntry:
        MoveCurrentEntry(*entries_, drop);
        break;
    default:
        break;
    }
    entries_->Invalidate();
    SendMessage(kEntryListDroppedMessage);
}

platform::MessageResult ExtensionMenu::OnMessage(
    std::uint32_t message, platform::WParam first, platform::LParam)
{
    switch (message) {
    case kListClickMessage:
        RunCurrentEntry();
        break;
    case kListRightPressMessage:
        EditItem(first);
        break;
    case kEntryListDroppedMessage:
        SaveMenu();
        break;
    case kDeleteMenuEntryMessage:
        DeleteCurrentEntry();
        break;
    default:
        break;
    }
    return 0;
}

void ExtensionMenu::RunCurrentEntry()
{
    const int current = entries_->GetCurSel();
    if (current < 0)
        return;
    hide();
    Launch(entries_->GetText(current), FilePath());
}

void ExtensionMenu::StartFileItself()
{
    hide();
    platform::StartProgram(FilePath());
}

void ExtensionMenu::EditItem(int index)
{
    std::optional<std::string> entry = EditEntry(environment_, this, entries_->GetText(index));
    if (!entry)
        return;
    entries_->SetItemText(index, *entry);
    SaveMenu();
}

// The settings are not written here: the deletion reaches them with the next save.
void ExtensionMenu::DeleteCurrentEntry()
{
    const int current = entries_->GetCurSel();
    if (current >= 0)
        entries_->DeleteString(current);
}

void ExtensionMenu::OnPaint(platform::Dc& dc, const platform::Rect&)
{
    PaintClientFrame(dc, ClientRect(), environment_.Colour(ColourRole::Background),
        environment_.Colour(ColourRole::Border));
}

void ExtensionMenu::closeEvent(QCloseEvent* event)
{
    SaveMenu();
    hide();
    event->ignore();
}

void OpenExtensionMenu(FilePane& pane, ExtensionMenu& menu)
{
    OwnerDrawList& list = pane.FileList();
    const int caret = list.GetCaretIndex();
    if (list.GetCount() == 0 || caret < 0 || caret >= list.GetCount())
        return;
    const ParsedEntry entry = ParseEntry(list.GetText(caret));
    if (entry.kind != EntryKind::File)
        return;
    menu.FillMenu(list.Data().folder, entry.name, entry.extension);
    pane.HidePopups();
    list.TakeFocus();
}
