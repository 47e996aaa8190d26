#include "launcher/ProgramGroups.h"

#include "dialogs/NameDialog.h"
#include "images/ClientFrame.h"
#include "launcher/EntryDialog.h"
#include "launcher/ProgramEntry.h"
#include "platform/DosFs.h"
#include "platform/ProgramStart.h"
#include "platform/Text.h"

#include <algorithm>

namespace {

constexpr std::string_view kUnnamed = "___";

// Where group `group` goes when the group at index `from` moves to index `to` (numbers count
// from 1, indexes from 0).
int NumberAfterMove(int group, int from, int to)
{
    if (group == from + 1)
        return to + 1;
    if (from < to && group > from + 1 && group <= to + 1)
        return group - 1;
    if (to < from && group >= to + 1 && group < from + 1)
        return group + 1;
    return group;
}

} // namespace

ProgramGroups::ProgramGroups(KorvaEnvironment& environment, QWidget* owner)
    : platform::Window(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , environment_(environment)
    , renamer_(platform::RenameFile)
{
    setWindowTitle(platform::FromCp932(platform::Cp932FromUtf8("登録アプリ")));
    const int row = environment_.MenuRowHeight();

    groups_ = new OwnerDrawList(environment_, kGroupListStyle);
    groups_->Create(this, kGroupListId, ListVariant::SingleColumn);
    groups_->SetGeometry(kGroupListStyle.cell.cx, row);
    groups_->SetFont(FontRole::LargeMenu);
    groups_->programFolder = environment_.ProgramFolder();
    groups_->SetDropHandler([this](OwnerDrawList& list, platform::MemoryHandle block) {
        DropOnProgramList(list, block,
            [this](std::string_view path, const ProgramDrop& drop) { DropOnGroups(path, drop); });
    });

    buttons_ = new OwnerDrawList(environment_, kGroupButtonStyle);
    buttons_->Create(this, kGroupButtonsId, ListVariant::SingleSelection);
    buttons_->SetGeometry(kGroupButtonStyle.cell.cx, row);
    buttons_->SetFont(FontRole::LargeMenu);
    for (const char* text : { "PG一覧", "<<", "PG追加", ">>" })
        buttons_->Add(platform::Cp932FromUtf8(text));
    buttons_->show();

    label_ = new InfoLabel(environment_, InfoLabel::kStacked);
    label_->Create(this, kGroupLabelId);
    label_->show();

    entries_ = new OwnerDrawList(environment_, kGroupEntryStyle);
    entries_->Create(this, kGroupEntryListId, ListVariant::SingleColumn);
    entries_->SetGeometry(kGroupEntryStyle.cell.cx, kGroupEntryStyle.cell.cy);
    entries_->SetFont(FontRole::LargeMenu);
    entries_->SetDropHandler([this](OwnerDrawList& list, platform::MemoryHandle block) {
        DropOnProgramList(list, block,
            [this](std::string_view path, const ProgramDrop& drop) { DropOnEntries(path, drop); });
    });
    entries_->show();

    ApplyLayout();
    hide();
}

ProgramGroups::~ProgramGroups() = default;

std::string ProgramGroups::FileOf(int n) const
{
    return GroupFile(environment_.UserProgramFolder(), n);
}

std::string ProgramGroups::SourceOf(int n) const
{
    const std::string file = FileOf(n);
    return file.empty() ? file : GroupFileToRead(environment_.LookupFolders(), n);
}

bool ProgramGroups::AdoptInstalledFiles(int first, int last)
{
    for (int n = first; n <= last; ++n) {
        const std::string source = SourceOf(n);
        if (source != FileOf(n) && CopyGroupFile(source, FileOf(n)) != 0) {
            TellGroupsUnsaved(FileOf(n), n);
            return false;
        }
    }
    return true;
}

void ProgramGroups::HideInstalledFiles(int first, int last)
{
    for (int n = first; n <= last; ++n) {
        if (SourceOf(n) != FileOf(n) && CopyGroupFile({}, FileOf(n)) != 0)
            TellGroupsUnsaved(FileOf(n), n);
    }
}

void ProgramGroups::LoadGroups()
{
    groups_->Clear();
    for (const std::string& name : ReadGroupNames(environment_.ProfilePath()))
        groups_->Add(name);
    if (groups_->GetCount() == 0)
        groups_->Add("");
    // A number past the last group (left by an edit of the settings file) would show and save
    // a group that has no name.
    current_ = std::clamp(current_, 1, groups_->GetCount());
    ApplyLayout();
    ShowGroup(current_);
}

void ProgramGroups::ShowGroup(int n)
{
    current_ = n;
    const std::string key = GroupKey(n);
    label_->ShowTexts(key, environment_.GetProfileString(kGroupSection, key, kUnnamed), "");
    LoadEntries(n);
    if (n >= 1 && n <= groups_->GetCount())
        groups_->SetCurSel(n - 1);
}

void ProgramGroups::LoadEntries(int n)
{
    const std::string file = SourceOf(n);
    if (file.empty())
        entries_->Clear();
    else
        entries_->LoadLines(file);
}

// In one rewrite, so that the names never stand half renumbered beside their group files.
bool ProgramGroups::SaveGroupNames()
{
    std::vector<KorvaEnvironment::ProfileWrite> writes;
    for (int i = 0; i < groups_->GetCount(); ++i)
        writes.push_back({ std::string(kGroupSection), GroupKey(i + 1), groups_->GetText(i) });
    if (environment_.WriteProfileStrings(writes))
        return true;
    TellSettingsUnsaved();
    return false;
}

void ProgramGroups::SaveGroupFile()
{
    // The entries shown came from SourceOf: one that could not be read showed none.
    const std::string file = FileOf(current_);
    if (file.empty() || !GroupFileReplaceable(file) || !GroupFileReplaceable(SourceOf(current_))
        || entries_->SaveLines(file) != 0)
        TellGroupsUnsaved(file, current_);
}

void ProgramGroups::TellSettingsUnsaved() const
{
    ::TellSettingsUnsaved(environment_.ProfilePath());
}

void ProgramGroups::FollowPaneArea(QRect screenArea)
{
    paneArea_ = screenArea;
    ApplyLayout();
}

void ProgramGroups::FollowFonts()
{
    const int row = environment_.MenuRowHeight();
    groups_->SetGeometry(kGroupListStyle.cell.cx, row);
    buttons_->SetGeometry(kGroupButtonStyle.cell.cx, row);
    ApplyLayout();
}

void ProgramGroups::ToggleLayout()
{
    wide_ = !wide_;
    ApplyLayout();
}

// The window and its children for the layout flag. The sizes are those of the client area.
void ProgramGroups::ApplyLayout()
{
    const int h = environment_.MenuRowHeight() - 10;
    const int m = h + 10;
    const int width = wide_ ? 315 : 150;
    if (paneArea_.isValid()) {
        const int top = paneArea_.top() + 2 * m + 5;
        const int bottom = paneArea_.bottom() + 1 - m - 5;
        setGeometry(paneArea_.right() + 1 - width, top, width, std::max(bottom - top, 0));
    } else {
        resize(width, height());
    }
    const int H = height();
    const int x = wide_ ? 170 : 10;
    if (wide_) {
        groups_->setGeometry(10, 10, 160, std::max(H - 50, 0));
        groups_->show();
    } else {
        groups_->setGeometry(10, 10, 0, 0);
        groups_->hide();
    }
    buttons_->setGeometry(x, 10, 120, 2 * m);
    label_->setGeometry(x, 2 * m + 10, 120, 2 * m);
    entries_->setGeometry(x, 4 * h + 50, 120, std::max(H - 4 * h - 90, 0));
    Invalidate();
}

void ProgramGroups::PressButton(GroupButton button)
{
    const int count = groups_->GetCount();
    switch (button) {
    case GroupButton::List:
        ToggleLayout();
        break;
    case GroupButton::Previous:
        ShowGroup(current_ <= 1 ? count : current_ - 1);
        break;
    case GroupButton::Add:
        groups_->Add("");
        SaveGroupNames();
        break;
    case GroupButton::Next:
        ShowGroup(current_ >= count ? 1 : current_ + 1);
        break;
    }
}

platform::MessageResult ProgramGroups::OnMessage(
    std::uint32_t message, platform::WParam first, platform::LParam second)
{
    switch (message) {
    case kListNotifyMessage:
        OnListNotify(first, static_cast<int>(second >> 16));
        break;
    case kListRightPressMessage:
        if (second == 0)
            RenameGroup(first);
        else
            EditEntryAt(first);
        break;
    case kGroupEntriesDroppedMessage:
        SaveGroupFile();
        break;
    case kGroupNamesDroppedMessage:
        SaveGroupNames();
        break;
    case kDeleteGroupEntryMessage:
        DeleteCurrentEntry();
        break;
    case kDeleteGroupMessage:
        DeleteSelectedGroup();
        break;
    default:
        break;
    }
    return 0;
}

void ProgramGroups::OnListNotify(int id, int code)
{
    if (id == kGroupListId && code == kNotifySelChange) {
        if (groups_->GetCurSel() >= 0)
            ShowGroup(groups_->GetCurSel() + 1);
    } else if (id == kGroupButtonsId && code == kNotifySelChange) {
        const int selected = buttons_->GetCurSel();
        if (selected >= 0 && selected <= 3)
            PressButton(static_cast<GroupButton>(selected));
    } else if (id == kGroupEntryListId && code == kNotifyDoubleClick) {
        if (entries_->GetCurSel() >= 0)
            Launch(entries_->GetText(entries_->GetCurSel()), "");
    }
}

void ProgramGroups::RenameGroup(int index)
{
    const std::string key = GroupKey(index + 1);
    std::string name = environment_.GetProfileString(kGroupSection, key, "");
    if (AskName(environment_, this, name) != platform::IDOK)
        return;
    if (!environment_.WriteProfileString(kGroupSection, key, name))
        TellSettingsUnsaved();
    LoadGroups();
}

void ProgramGroups::EditEntryAt(int index)
{
    std::optional<std::string> entry = EditEntry(environment_, this, entries_->GetText(index));
    if (!entry)
        return;
    entries_->SetItemText(index, *entry);
    SaveGroupFile();
}

void ProgramGroups::DeleteCurrentEntry()
{
    const int current = entries_->GetCurSel();
    if (current < 0)
        return;
    entries_->DeleteString(current);
    SaveGroupFile();
}

// The group's own file is parked rather than deleted until the later files have moved down and
// the names are renumbered, so that a rename or a names write that fails puts every file back
// and the groups stay as they were.
void ProgramGroups::DeleteSelectedGroup()
{
    const int selected = groups_->GetCurSel();
    const int count = groups_->GetCount();
    if (selected < 0 || selected >= count)
        return;
    ShowGroup(selected + 1);
    if (!AdoptInstalledFiles(selected + 1, count))
        return;
    const std::string parked
        = GroupFile(environment_.UserProgramFolder(), selected + 1, GroupFileName::Parked);
    GroupRenames renames(renamer_);
    bool renamed = renames.Rename(FileOf(selected + 1), parked);
    for (int j = selected + 1; renamed && j <= count - 1; ++j)
        renamed = renames.Rename(FileOf(j + 1), FileOf(j));
    if (!renamed) {
        renames.Undo();
        TellGroupsUnsaved(renames.Failed());
        return;
    }
    const std::string name = groups_->GetText(selected);
    groups_->DeleteString(selected);
    if (!SaveGroupNames()) {
        renames.Undo();
        groups_->InsertString(selected, name);
        groups_->SetCurSel(selected);
        return;
    }
    platform::DeleteFile(parked);
    HideInstalledFiles(selected + 1, count);
    entries_->Clear();
    for (int k = groups_->GetCount(); k <= count - 1; ++k)
        environment_.DeleteProfileKey(kGroupSection, GroupKey(k + 1));
    if (groups_->GetCount() == 0)
        groups_->Add("");
    // The number now belongs to the group that followed (or, for the last group, to nothing):
    // show what holds it, so that the next save goes to the right file.
    ShowGroup(std::min(selected + 1, groups_->GetCount()));
}

int ProgramGroups::MoveGroup(int from, int to)
{
    const int first = std::min(from, to) + 1;
    const int last = std::max(from, to) + 1;
    if (!AdoptInstalledFiles(first, last))
        return 0;
    const std::string parked
        = GroupFile(environment_.UserProgramFolder(), to + 1, GroupFileName::Parked);
    GroupRenames renames(renamer_);
    bool renamed = renames.Rename(FileOf(from + 1), parked);
    if (from < to) {
        for (int j = from + 1; renamed && j <= to; ++j)
            renamed = renames.Rename(FileOf(j + 1), FileOf(j));
    } else {
        for (int j = from - 1; renamed && j >= to; --j)
            renamed = renames.Rename(FileOf(j + 1), FileOf(j + 2));
    }
    renamed = renamed && renames.Rename(parked, FileOf(to + 1));
    if (!renamed) {
        renames.Undo();
        TellGroupsUnsaved(renames.Failed());
        return 0;
    }
    // The names follow their files at once; names that cannot be written put the files back.
    const std::string name = groups_->GetText(from);
    groups_->DeleteString(from);
    groups_->InsertString(to, name);
    if (!SaveGroupNames()) {
        renames.Undo();
        groups_->DeleteString(to);
        groups_->InsertString(from, name);
        return 0;
    }
    HideInstalledFiles(first, last);
    return NumberAfterMove(current_, from, to);
}

bool ProgramGroups::AppendToGroup(int n, std::string_view entry)
{
    const std::string file = FileOf(n);
    if (file.empty() || AppendGroupLine(SourceOf(n), file, entry) != 0) {
        TellGroupsUnsaved(file, n);
        return false;
    }
    if (n == current_)
        LoadEntries(n);
    return true;
}

void ProgramGroups::DropOnEntries(std::string_view path, const ProgramDrop& drop)
{
    switch (drop.kind) {
    case DragSourceKind::FileList:
        if (drop.BelowLast()) {
            if (IsProgramPath(path))
                entries_->Add(EntryOfProgramPath(path));
        } else {
            // A file dropped on an entry is opened with that entry's program.
            const std::string entry = entries_->GetText(drop.index);
            if (platform::FindChar(entry, '|') != std::string::npos
                && (HasProgramKind(entry) || platform::IsNativeProgram(SplitEntry(entry).program)))
                Launch(entry, path);
        }
        break;
    case DragSourceKind::GroupEntry:
        MoveCurrentEntry(*entries_, drop);
        break;
    case DragSourceKind::MenuEntry:
        if (drop.BelowLast())
            entries_->Add(EntryOfProgramPath(path));
        break;
    default:
        break;
    }
    entries_->Invalidate();
    SendMessage(kGroupEntriesDroppedMessage);
}

void ProgramGroups::DropOnGroups(std::string_view path, const ProgramDrop& drop)
{
    if (drop.kind == DragSourceKind::LauncherPage) {
        const int selected = groups_->GetCurSel();
        int shown = 0;
        if (selected >= 0 && drop.index >= 0 && drop.index < drop.count && drop.index != selected)
            shown = MoveGroup(selected, drop.index);
        SendMessage(kGroupNamesDroppedMessage);
        // Shown again once the names are saved, so that the label reads the moved name.
        if (shown > 0)
            ShowGroup(shown);
        return;
    }
    if (drop.index < 0)
        return;
    const int target = drop.index + 1;
    switch (drop.kind) {
    case DragSourceKind::FileList:
        if (IsProgramPath(path))
            AppendToGroup(target, EntryOfProgramPath(path));
        break;
    case DragSourceKind::GroupEntry: {
        // The dragged entry is the shown group's current one. It leaves that group once it
        // stands in the target's file, so that a target that cannot be written loses nothing.
        const int dragged = entries_->GetCurSel();
        if (AppendToGroup(target, EntryOfProgramPath(path)) && dragged >= 0) {
            entries_->SetCurSel(dragged);
            SendMessage(kDeleteGroupEntryMessage);
        }
        break;
    }
    case DragSourceKind::MenuEntry:
        AppendToGroup(target, EntryOfProgramPath(path));
        break;
    default:
        break;
    }
}

void ProgramGroups::OnPaint(platform::Dc& dc, const platform::Rect&)
{
    PaintClientFrame(dc, ClientRect(), environment_.Colour(ColourRole::Background),
        environment_.Colour(ColourRole::Border));
}
