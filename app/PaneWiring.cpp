#include "app/PaneWiring.h"

#include "app/CKorvaApp.h"
#include "app/CMainFrame.h"
#include "dialogs/NameDialog.h"
#include "fileops/ConfirmCopyLoopControl.h"
#include "fileops/DropTargets.h"
#include "fileops/FileCommands.h"
#include "options/ColourOptions.h"
#include "options/Manuals.h"
#include "options/Masks.h"
#include "options/QuickFolders.h"
#include "panes/ChangeFolder.h"
#include "panes/ChoicePopup.h"
#include "panes/FilePane.h"
#include "panes/FolderTree.h"
#include "panes/TreeFrame.h"
#include "platform/DropFiles.h"
#include "samples/MakerHandOver.h"
#include "samples/SampleOperations.h"

#include <array>

PaneWiring::PaneWiring(CMainFrame& frame)
    : frame_(frame)
{
}

void PaneWiring::RunCommand(FilePane& pane, Command command)
{
    switch (command) {
    case Command::MakeAllSamples: {
        SampleWork work = frame_.SampleWorkOf(pane);
        MakeAll(work);
        break;
    }
    case Command::MakeSelectedSamples: {
        SampleWork work = frame_.SampleWorkOf(pane);
        MakeSelected(work);
        break;
    }
    case Command::DiscardAllSamples: {
        SampleWork work = frame_.SampleWorkOf(pane);
        DiscardAll(work);
        break;
    }
    case Command::SelectAll:
        SelectAll(pane);
        break;
    case Command::SelectAllFiles:
        SelectAllFiles(pane);
        break;
    case Command::NewFolder:
        NewFolder(pane);
        break;
    case Command::Rename:
        RenameEntries(pane);
        break;
    case Command::ChangeAttributes:
        ChangeAttributes(pane);
        break;
    default:
        // The pane carries out the display modes, sorting, redisplay and the mask popup itself.
        break;
    }
}

void PaneWiring::RenameItem(FilePane& pane, int item)
{
    ::RenameItem(pane, item);
}

std::vector<std::string> PaneWiring::StoredChoices(ChoiceSet set)
{
    if (set == kChoiceMasks)
        return MaskValues(frame_.Environment());
    if (set == kChoiceQuickFolders)
        return QuickFolderValues(frame_.Environment());
    return {};
}

void PaneWiring::Choose(FilePane& pane, ChoiceSet set, int index)
{
    switch (set) {
    case kChoiceManuals:
        OpenManual(index, pane);
        break;
    case kChoiceQuickFolders:
        UseQuickFolder(pane, index);
        break;
    case kChoiceMasks:
        UseMask(pane, index);
        break;
    case kChoiceColours:
        ChooseColour(index, pane);
        break;
    case kChoiceFonts:
        ChooseFont(index, pane);
        break;
    }
}

bool PaneWiring::EditChoice(ChoiceSet set, int index, QWidget* owner)
{
    if (!IsStoredChoiceSet(set))
        return false;
    KorvaEnvironment& environment = frame_.Environment();
    std::string value;
    if (AskName(environment, owner, value) != platform::IDOK)
        return false;
    const bool written = set == kChoiceMasks ? WriteMask(environment, index, value)
                                             : WriteQuickFolder(environment, index, value);
    if (!written)
        TellSettingsUnsaved(environment.ProfilePath());
    return written;
}

void PaneWiring::DropOnDelete(FilePane& pane, platform::MemoryHandle drop)
{
    ::DropOnDelete(pane, drop, ScreenWindows());
}

void PaneWiring::DropOnFileList(FilePane& pane, platform::MemoryHandle drop)
{
    ConfirmCopyLoopControl control(frame_.Environment(), &pane, &frame_.CopyWindow());
    ::DropOnFileList(pane, drop, control, ScreenWindows());
}

void PaneWiring::DropOnLabel(FilePane& pane, platform::MemoryHandle drop)
{
    ConfirmCopyLoopControl control(frame_.Environment(), &pane, &frame_.CopyWindow());
    ::DropOnLabel(pane, drop, control, ScreenWindows());
}

void PaneWiring::DropOnTree(TreeFrame& tree, platform::MemoryHandle drop)
{
    ConfirmCopyLoopControl control(frame_.Environment(), &tree, &frame_.CopyWindow());
    ::DropOnTree(tree, drop, control, ScreenWindows());
}

DropWindows PaneWiring::ScreenWindows() const
{
    return { { &frame_.Pane(1), &frame_.Pane(2) }, { &frame_.Tree(1), &frame_.Tree(2) } };
}

void PaneWiring::FileDoubleClicked(FilePane& pane)
{
    OpenExtensionMenu(pane, frame_.ExtensionMenuWindow());
}

void PaneWiring::FolderChanged(FilePane& pane, std::string_view folder)
{
    frame_.Tree(pane.PaneNumber()).Tree().ShowPath(folder);
}

void PaneWiring::CaretNameChanged(FilePane&, std::string_view longName)
{
    frame_.ShowCaretName(longName);
}

void PaneWiring::TreeFolderChosen(TreeFrame& tree, std::string_view folder)
{
    ChangeFolder(frame_.Pane(tree.Number()), folder);
}

void PaneWiring::SampleFolderChanged()
{
    for (int row = 1; row <= 2; ++row)
        frame_.Pane(row).FileList().sampleFolder = frame_.Environment().SampleFolder();
}

void PaneWiring::RelayoutScreens()
{
    frame_.RelayoutForFonts();
    RepaintScreens();
}

void PaneWiring::RepaintScreens()
{
    const std::array<platform::Window*, 4> windows
        = { &frame_.Pane(1), &frame_.Pane(2), &frame_.Tree(1), &frame_.Tree(2) };
    for (platform::Window* window : windows) {
        // A child that covers its parent is not painted again with it, so every window of the
        // four is marked itself.
        window->Invalidate();
        for (platform::Window* child : window->findChildren<platform::Window*>())
            child->Invalidate();
    }
    for (platform::Window* window : windows)
        window->UpdateWindow();
}

void PaneWiring::MakerWatchTick(FilePane& pane)
{
    SampleWork work = frame_.SampleWorkOf(pane);
    CheckMaker(work);
}

void PaneWiring::ToFrame(
    FilePane&, std::uint32_t message, platform::WParam first, platform::LParam second)
{
    frame_.OnAuxiliaryMessage(message, first, second);
}
