#include "fileops/DropBatch.h"

#include "dialogs/ConfirmDialog.h"
#include "fileops/CopyEngine.h"
#include "fileops/ScriptedCopyLoopControl.h"
#include "platform/DosFs.h"
#include "platform/FileIo.h"
#include "platform/MessageBox.h"
#include "platform/Text.h"
#include "platform/Trash.h"

#include <optional>

namespace {

// The sources named in the message of a move that could not delete them all.
constexpr std::size_t kNamedSources = 10;

bool ActsForDragSource(const KorvaEnvironment& environment)
{
    const DragSourceKind kind = environment.DragSource();
    return kind == DragSourceKind::FileList || kind == DragSourceKind::FolderTree;
}

// Tells the user which sources of a move stayed where they were.
void ShowSourcesLeft(const std::vector<std::string>& stayed)
{
    std::string text
        = platform::Cp932FromUtf8("送り元を消せませんでした（コピーは完了しています）：");
    for (std::size_t i = 0; i < stayed.size() && i < kNamedSources; ++i)
        text += "\n" + stayed[i];
    if (stayed.size() > kNamedSources)
        text += "\n" + platform::Cp932FromUtf8("ほか ")
            + std::to_string(stayed.size() - kNamedSources) + platform::Cp932FromUtf8(" 件");
    platform::MessageBox(text, {}, platform::MB_OK | platform::MB_ICONEXCLAMATION);
}

bool KeepsSources(KorvaEnvironment& environment, QWidget* owner, SourcesAfterCopy afterCopy)
{
    switch (afterCopy) {
    case SourcesAfterCopy::Keep:
        return true;
    case SourcesAfterCopy::Delete:
        return false;
    case SourcesAfterCopy::Ask:
        break;
    }
    return Confirm(environment, owner, ConfirmKind::KeepSources) == platform::IDOK;
}

enum class Deletion { Gone, Stayed };

// Deletes one existing entry of a delete batch: to the trash where the settings and its file
// system allow, otherwise for good.
Deletion DeleteOne(CopyEngine& engine, const std::string& dos, const std::string& native,
    const platform::NativeStatus& status, bool toTrash)
{
    const bool folder = status.kind == platform::NativeKind::Folder;
    const bool link = status.kind == platform::NativeKind::Link;
    if (!folder && !link && (status.mode & 0200) == 0)
        return Deletion::Stayed;
    if (toTrash) {
        switch (platform::MoveToTrash(native)) {
        case platform::TrashResult::Trashed:
            return Deletion::Gone;
        case platform::TrashResult::Failed:
            return Deletion::Stayed;
        case platform::TrashResult::NoTrash:
            break;
        }
    }
    return engine.RemoveEntry(dos) == 0 ? Deletion::Gone : Deletion::Stayed;
}

ConfirmKind DeleteQuestion(bool folder, bool several)
{
    if (folder)
        return several ? ConfirmKind::DeleteFolders : ConfirmKind::DeleteFolder;
    return several ? ConfirmKind::DeleteFiles : ConfirmKind::DeleteFile;
}

} // namespace

BatchResult CopyDroppedEntries(
    KorvaEnvironment& environment, QWidget* owner, CopyLoopControl& control, const CopyBatch& batch)
{
    if (batch.sources.empty())
        return BatchResult::Declined;
    // The lists take no press, and so no second drop, until the batch is done.
    const ScopedDialogOpen busy(environment);
    if (batch.question == CopyQuestion::AskFirst) {
        const ConfirmKind kind
            = batch.sources.size() == 1 ? ConfirmKind::CopyOne : ConfirmKind::CopySeveral;
        if (Confirm(environment, owner, kind, batch.sources.back(), batch.destination)
            != platform::IDOK)
            return BatchResult::Declined;
    }
    CopyEngine engine(control, environment.DragSource());
    const bool shown = batch.progress == ProgressDisplay::Shown;
    if (shown)
        control.ShowProgressWindow(true);
    bool skipped = false;
    for (const std::string& source : batch.sources) {
        const CopyResult result = engine.CopyEntry(source, batch.destination);
        if (result == CopyResult::Failed) {
            if (shown)
                control.ShowProgressWindow(false);
            return BatchResult::Stopped;
        }
        skipped = skipped || result == CopyResult::Skipped;
    }
    if (shown)
        control.ShowProgressWindow(false);
    if (KeepsSources(environment, owner, batch.afterCopy))
        return skipped ? BatchResult::Incomplete : BatchResult::Done;
    const std::vector<std::string> stayed = engine.DeleteCopiedSources();
    if (!stayed.empty())
        ShowSourcesLeft(stayed);
    return skipped || !stayed.empty() ? BatchResult::Incomplete : BatchResult::Done;
}

BatchResult DeleteDroppedEntries(
    KorvaEnvironment& environment, QWidget* owner, const std::vector<std::string>& paths)
{
    if (!ActsForDragSource(environment) || paths.empty())
        return BatchResult::Declined;
    const ScopedDialogOpen busy(environment);
    const bool toTrash = environment.GetProfileInt(kModeSection, kDelToTrashKey, 1) != 0;
    // Removing asks nothing; the engine's control stays silent.
    ScriptedCopyLoopControl silent;
    CopyEngine engine(silent, environment.DragSource());
    bool asked = false;
    bool stayed = false;
    for (const std::string& path : paths) {
        const std::string dos = platform::FullDosPath(path);
        const std::optional<std::string> native = platform::NativeFromDos(dos);
        // An entry that is gone is passed over without a word, but the batch did not delete it.
        if (dos.empty() || !native) {
            stayed = true;
            continue;
        }
        const platform::NativeStatus status
            = platform::GetNativeStatus(*native, platform::Links::DoNotFollow);
        if (status.kind == platform::NativeKind::Missing) {
            stayed = true;
            continue;
        }
        if (!asked) {
            const ConfirmKind kind
                = DeleteQuestion(status.kind == platform::NativeKind::Folder, paths.size() > 1);
            if (Confirm(environment, owner, kind, path) != platform::IDOK)
                return BatchResult::Declined;
            asked = true;
        }
        stayed = DeleteOne(engine, dos, *native, status, toTrash) == Deletion::Stayed || stayed;
    }
    return stayed ? BatchResult::Incomplete : BatchResult::Done;
}
