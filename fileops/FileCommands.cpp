#include "fileops/FileCommands.h"

#include "dialogs/NameDialog.h"
#include "fileops/SetAttributes.h"
#include "model/FileEntry.h"
#include "model/FileKind.h"
#include "panes/FilePane.h"
#include "platform/DosFs.h"
#include "platform/FileIo.h"
#include "platform/MessageBox.h"
#include "platform/Text.h"

#include <optional>
#include <string>

namespace {

std::string PathIn(const FilePane& pane, std::string_view name)
{
    return pane.Folder() + "\\" + std::string(name);
}

// The name the user edits: the entry's long name, else its 8.3 name.
std::string EditableName(const FilePane& pane, const ParsedEntry& entry)
{
    std::string name = platform::LongNameOf(PathIn(pane, entry.FileName()));
    return name.empty() ? entry.FileName() : name;
}

// The status of what a name in the pane's folder names now (links not followed).
platform::NativeStatus StatusOf(const FilePane& pane, std::string_view name)
{
    const std::optional<std::string> native = platform::NativeFromDos(PathIn(pane, name));
    return native ? platform::GetNativeStatus(*native, platform::Links::DoNotFollow)
                  : platform::NativeStatus {};
}

// Whether another entry than `itself` (none for a new entry) answers to `name` in the folder.
bool IsTaken(const FilePane& pane, const std::string& name, const platform::NativeStatus& itself)
{
    const platform::NativeStatus taken = StatusOf(pane, name);
    return taken.kind != platform::NativeKind::Missing
        && (itself.kind == platform::NativeKind::Missing || taken.identity != itself.identity);
}

// Tells the user why `name` was not given (UTF-8 `failure` when nothing else explains it): it is
// not one name, or another entry of the folder answers to it.
void ReportRefusal(const FilePane& pane, const std::string& name, const char* failure,
    const platform::NativeStatus& itself = {})
{
    std::string text;
    if (!platform::IsPlainName(name))
        text = platform::Cp932FromUtf8(
            "その名前は付けられません（「\\」「/」を含む名前と「.」「..」は"
            "使えません）：\n");
    else if (IsTaken(pane, name, itself))
        text = platform::Cp932FromUtf8("同じ名前のファイルかフォルダーがあります：\n");
    else
        text = platform::Cp932FromUtf8(failure) + "\n";
    platform::MessageBox(text + name, {}, platform::MB_OK | platform::MB_ICONEXCLAMATION);
}

enum class Answer { Renamed, Unchanged, Cancelled };

// Asks for the new name of `entry` and renames it. An unchanged name is not renamed, so that a
// long name holding characters the dialog cannot show is never replaced by what it shows; a name
// that cannot be given is refused with a message that says why (an empty one says nothing).
Answer AskAndRename(FilePane& pane, const ParsedEntry& entry, std::string& newName)
{
    const std::string shown = EditableName(pane, entry);
    newName = shown;
    if (AskName(pane.Environment(), &pane, newName) != platform::IDOK)
        return Answer::Cancelled;
    if (newName == shown || newName.empty())
        return Answer::Unchanged;
    const std::string path = PathIn(pane, entry.FileName());
    if (platform::RenameToName(path, newName) == 0)
        return Answer::Renamed;
    ReportRefusal(pane, newName, "名前を変更できませんでした：", StatusOf(pane, entry.FileName()));
    return Answer::Unchanged;
}

// The 8.3 name the renamed entry now has in its folder.
std::optional<std::string> ShortNameOf(const FilePane& pane, std::string_view name)
{
    const std::optional<std::string> native = platform::NativeFromDos(PathIn(pane, name));
    const std::optional<std::string> dos = native ? platform::DosFromNative(*native) : std::nullopt;
    if (!dos)
        return std::nullopt;
    return dos->substr(platform::FindLastChar(*dos, '\\') + 1);
}

std::string Padded(std::string text, std::size_t width)
{
    text.resize(width, ' ');
    return text;
}

// The line with `shortName` in its name and extension columns, every other column kept.
std::string RenamedLine(std::string line, std::string_view shortName)
{
    if (line.size() < kEntryLength)
        line.resize(kEntryLength, ' ');
    const std::size_t dot = platform::FindChar(shortName, '.');
    const std::string name(shortName.substr(0, dot));
    const std::string extension
        = dot == std::string_view::npos ? "" : std::string(shortName.substr(dot));
    line.replace(kEntryNameColumn, kEntryNameWidth, Padded(name, kEntryNameWidth));
    line.replace(
        kEntryExtensionColumn, kEntryExtensionWidth, Padded(extension, kEntryExtensionWidth));
    return line;
}

} // namespace

void SelectAll(FilePane& pane)
{
    OwnerDrawList& list = pane.FileList();
    if (list.GetSelCount() > 0) {
        list.SetSel(-1, false);
        return;
    }
    list.SetSel(-1, true);
    if (list.GetCount() > 0 && EntryKindOf(list.GetText(0)) == EntryKind::Parent)
        list.SetSel(0, false);
}

void SelectAllFiles(FilePane& pane)
{
    OwnerDrawList& list = pane.FileList();
    if (list.GetSelCount() > 0) {
        for (int i = 1; i < list.GetCount(); ++i)
            list.SetSel(i, false);
        return;
    }
    for (int i = 0; i < list.GetCount(); ++i)
        if (EntryKindOf(list.GetText(i)) == EntryKind::File)
            list.SetSel(i, true);
}

void NewFolder(FilePane& pane)
{
    std::string name;
    if (AskName(pane.Environment(), &pane, name) != platform::IDOK)
        return;
    if (!name.empty()
        && (!platform::IsPlainName(name) || platform::MakeFolder(PathIn(pane, name)) != 0))
        ReportRefusal(pane, name, "フォルダーを作成できませんでした：");
    pane.Refresh();
}

void RenameEntries(FilePane& pane)
{
    OwnerDrawList& list = pane.FileList();
    if (list.GetCount() == 0)
        return;
    std::vector<int> items = list.GetSelItems();
    if (items.empty())
        items.push_back(list.GetCaretIndex());
    for (const int item : items) {
        const ParsedEntry entry = ParseEntry(list.GetText(item));
        if (entry.kind == EntryKind::Parent)
            continue;
        list.SetCaretIndex(item, true);
        std::string newName;
        if (AskAndRename(pane, entry, newName) == Answer::Cancelled)
            return;
    }
    pane.Refresh();
}

void ChangeAttributes(FilePane& pane)
{
    OwnerDrawList& list = pane.FileList();
    const int caret = list.GetCaretIndex();
    if (caret < 0 || caret >= list.GetCount())
        return;
    SetAttributes(
        pane.Environment(), &pane, PathIn(pane, ParseEntry(list.GetText(caret)).FileName()));
}

void RenameItem(FilePane& pane, int item)
{
    OwnerDrawList& list = pane.FileList();
    if (item < 0 || item >= list.GetCount())
        return;
    const std::string line = list.GetText(item);
    const ParsedEntry entry = ParseEntry(line);
    if (entry.kind == EntryKind::Parent)
        return;
    std::string newName;
    if (AskAndRename(pane, entry, newName) != Answer::Renamed)
        return;
    if (const std::optional<std::string> shortName = ShortNameOf(pane, newName))
        list.SetItemText(item, RenamedLine(line, *shortName), FileKindOfName(newName));
}
