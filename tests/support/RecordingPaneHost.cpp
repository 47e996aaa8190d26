#include "support/RecordingPaneHost.h"

#include "platform/DropFiles.h"

namespace {

RecordingPaneHost::Drop TakeDrop(FilePane& pane, platform::MemoryHandle drop)
{
    RecordingPaneHost::Drop taken { &pane, platform::DropFilePaths(drop) };
    platform::ReleaseDrop(drop);
    return taken;
}

} // namespace

void RecordingPaneHost::RunCommand(FilePane&, Command command)
{
    commands.push_back(command);
}

void RecordingPaneHost::RenameItem(FilePane&, int item)
{
    renamedItems.push_back(item);
}

std::vector<std::string> RecordingPaneHost::StoredChoices(ChoiceSet set)
{
    const auto found = stored.find(set);
    return found == stored.end() ? std::vector<std::string> {} : found->second;
}

void RecordingPaneHost::Choose(FilePane&, ChoiceSet set, int index)
{
    choices.push_back({ set, index });
}

bool RecordingPaneHost::EditChoice(ChoiceSet set, int index, QWidget*)
{
    edits.push_back({ set, index });
    if (!editsChange)
        return false;
    std::vector<std::string>& items = stored[set];
    if (index >= 0 && static_cast<std::size_t>(index) < items.size())
        items[static_cast<std::size_t>(index)] = editedText;
    return true;
}

void RecordingPaneHost::DropOnDelete(FilePane& pane, platform::MemoryHandle drop)
{
    deleteDrops.push_back(TakeDrop(pane, drop));
}

void RecordingPaneHost::DropOnFileList(FilePane& pane, platform::MemoryHandle drop)
{
    fileListDrops.push_back(TakeDrop(pane, drop));
}

void RecordingPaneHost::DropOnLabel(FilePane& pane, platform::MemoryHandle drop)
{
    labelDrops.push_back(TakeDrop(pane, drop));
}

void RecordingPaneHost::DropOnTree(TreeFrame& tree, platform::MemoryHandle drop)
{
    treeDrops.push_back({ &tree, platform::DropFilePaths(drop) });
    platform::ReleaseDrop(drop);
}

void RecordingPaneHost::FileDoubleClicked(FilePane& pane)
{
    doubleClicked.push_back(&pane);
}

void RecordingPaneHost::FolderChanged(FilePane&, std::string_view folder)
{
    folders.emplace_back(folder);
}

void RecordingPaneHost::CaretNameChanged(FilePane&, std::string_view longName)
{
    caretNames.emplace_back(longName);
}

void RecordingPaneHost::TreeFolderChosen(TreeFrame&, std::string_view folder)
{
    treeFolders.emplace_back(folder);
}

void RecordingPaneHost::MakerWatchTick(FilePane& pane)
{
    makerTicks.push_back(&pane);
}

void RecordingPaneHost::ToFrame(
    FilePane&, std::uint32_t message, platform::WParam first, platform::LParam)
{
    frameMessages.push_back({ message, platform::SignedParam(first) });
}
