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
Deletion DeleteOne(
    CopyEngine& engine, const BatchEntry& entry, const platform::NativeStatus& status, bool toTrash)
{
    const bool folder = status.kind == platform::NativeKind::Folder;
    const bool link = status.kind == platform::NativeKind::Link;
    if (!folder && !link && (status.mode & 0200) == 0)
        return Deletion::Stayed;
    if (toTrash) {
        switch (platform::MoveToTrash(entry.native)) {
        case platform::TrashResult::Trashed:
            return Deletion::Gone;
        case platform::TrashResult::Failed:
            return Deletion::Stayed;
        case platform::TrashResult::NoTrash:
            break;
        }
    }
    return engine.RemoveEntry(entry) == 0 ? Deletion::Gone : Deletion::Stayed;
}

// The entries of a batch, every path resolved before any is acted on; paths on no mapped drive
// are left out.
std::vector<BatchEntry> ResolveAll(const std::vector<std::string>& paths)
{
    std::vector<BatchEntry> entries;
    entries.reserve(paths.size());
    for (const std::string& path : paths) {
        if (std::optional<BatchEntry> entry = ResolveBatchEntry(path))
            entries.push_back(std::move(*entry));
    }
    return entries;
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
    const std::vector<BatchEntry> sources = ResolveAll(batch.sources);
    const std::string into = platform::FullDosPath(batch.destination);
    const BatchEntry destination
        = ResolveBatchEntry(batch.destination)
              .value_or(BatchEntry { into, "", platform::LongDosPath(into) });
    if (batch.question == CopyQuestion::AskFirst) {
        const ConfirmKind kind
            = batch.sources.size() == 1 ? ConfirmKind::CopyOne : ConfirmKind::CopySeveral;
        const std::string last
            = sources.empty() ? platform::LongDosPath(batch.sources.back()) : sources.back().shown;
        if (Confirm(environment, owner, kind, last, destination.shown) != platform::IDOK)
            return BatchResult::Declined;
    }
    CopyEngine engine(control, environment.DragSource());
    const bool shown = batch.progress == ProgressDisplay::Shown;
    if (shown)
        control.ShowProgressWindow(true);
    bool skipped = sources.size() != batch.sources.size();
    for (const BatchEntry& source : sources) {
        const CopyResult result = engine.CopyEntry(source, destination);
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
    struct Victim {
        BatchEntry entry;
        platform::NativeStatus status;
    };
    std::vector<Victim> victims;
    for (BatchEntry& entry : ResolveAll(paths)) {
        const platform::NativeStatus status
            = platform::GetNativeStatus(entry.native, platform::Links::DoNotFollow);
        if (status.kind != platform::NativeKind::Missing)
            victims.push_back({ std::move(entry), status });
    }
    // An entry that is gone is passed over without a word, but the batch did not delete it.
    bool stayed = victims.size() != paths.size();
    if (victims.empty())
        return BatchResult::Incomplete;
    const ConfirmKind kind = DeleteQuestion(
        victims.front().status.kind == platform::NativeKind::Folder, paths.size() > 1);
    if (Confirm(environment, owner, kind, victims.front().entry.shown) != platform::IDOK)
        return BatchResult::Declined;
    for (const Victim& victim : victims)
        stayed
            = DeleteOne(engine, victim.entry, victim.status, toTrash) == Deletion::Stayed || stayed;
    return stayed ? BatchResult::Incomplete : BatchResult::Done;
}
