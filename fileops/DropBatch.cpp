#include "fileops/DropBatch.h"

#include "dialogs/ConfirmDialog.h"
#include "fileops/CopyEngine.h"
#include "fileops/ScriptedCopyLoopControl.h"
#include "platform/DosFs.h"
#include "platform/FileIo.h"
#include "platform/MessageBox.h"
#include "platform/Text.h"
#include "platform/Trash.h"

#include <map>
#include <optional>

namespace {

// The sources named in the message of a move that could not delete them all.
constexpr std::size_t kNamedSources = 10;

bool ActsForDragSource(const KorvaEnvironment& environment)
{
    const DragSourceKind kind = environment.DragSource();
    return kind == DragSourceKind::FileList || kind == DragSourceKind::FolderTree;
}

// Tells the user which entries stayed where they were, under `headline` (UTF-8).
void ShowEntriesLeft(const char* headline, const std::vector<std::string>& stayed)
{
    std::string text = platform::Cp932FromUtf8(headline);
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

// One existing entry of a delete batch, resolved before anything is deleted.
struct DeleteEntry {
    BatchEntry entry;
    platform::NativeStatus status; // links not followed
    std::string trash; // the trash it goes to; empty: none takes it
};

// Whether the user agreed to delete for good what no trash takes.
enum class Consent { Unasked, Given, Refused };

enum class Deletion { Gone, Stayed, Kept };

// What the message after a delete batch says after the path of an entry that stayed, and why.
constexpr const char* kReadOnlyNote = "（リードオンリー）";
constexpr const char* kDriveRootNote = "（ドライブのルート）";

// Whether deleting the entry would delete the root of a drive: it is one, or a folder that holds
// one (the home folder, reached from the drive of "/", holds the root of the home's drive).
bool HoldsDriveRoot(const DeleteEntry& entry)
{
    if (entry.entry.dos.size() <= 3)
        return true;
    if (entry.status.kind != platform::NativeKind::Folder)
        return false;
    const std::string folder = platform::ResolvedPath(entry.entry.native);
    if (folder == "/")
        return true;
    for (const platform::DriveMapping& drive : platform::DriveTable()) {
        const std::string root = platform::ResolvedPath(drive.nativeRoot);
        if (root == folder || root.rfind(folder + "/", 0) == 0)
            return true;
    }
    return false;
}

// The trash of the entry's folder, looked up once per folder of a batch.
std::string TrashOf(const std::string& native, std::map<std::string, std::string>& trashes)
{
    const std::string folder = native.substr(0, native.rfind('/') + 1);
    auto found = trashes.find(folder);
    if (found == trashes.end())
        found = trashes.emplace(folder, platform::TrashDirectoryFor(native)).first;
    return found->second;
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

Consent AskForGood(
    KorvaEnvironment& environment, QWidget* owner, const std::string& first, bool several)
{
    const ConfirmKind kind
        = several ? ConfirmKind::DeleteSeveralForGood : ConfirmKind::DeleteForGood;
    return Confirm(environment, owner, kind, first) == platform::IDOK ? Consent::Given
                                                                      : Consent::Refused;
}

// The questions before a delete batch: where the entries go (kinds 19 to 22, by the first entry
// that a trash takes, with that trash named), and, for the entries that no trash takes, whether
// they are deleted for good (kinds 23 and 24; without the trash the first question says it). False
// when nothing is to be done.
bool AskBeforeDeleting(KorvaEnvironment& environment, QWidget* owner,
    const std::vector<DeleteEntry>& entries, bool several, Consent& forGood)
{
    if (forGood == Consent::Given) {
        const DeleteEntry& first = entries.front();
        const bool folder = first.status.kind == platform::NativeKind::Folder;
        return Confirm(environment, owner, DeleteQuestion(folder, several), first.entry.shown)
            == platform::IDOK;
    }
    const DeleteEntry* trashed = nullptr;
    std::vector<const DeleteEntry*> untrashed;
    for (const DeleteEntry& entry : entries) {
        if (entry.trash.empty())
            untrashed.push_back(&entry);
        else if (!trashed)
            trashed = &entry;
    }
    if (trashed) {
        const bool folder = trashed->status.kind == platform::NativeKind::Folder;
        if (Confirm(environment, owner, DeleteQuestion(folder, several), trashed->entry.shown,
                platform::ShownTrashDirectory(trashed->trash))
            != platform::IDOK)
            return false;
    }
    if (!untrashed.empty())
        forGood
            = AskForGood(environment, owner, untrashed.front()->entry.shown, untrashed.size() > 1);
    return trashed || forGood == Consent::Given;
}

// Deletes one entry of a delete batch: to its trash, or for good where none takes it and the user
// agreed. The entries that stay are added to `left` with why.
Deletion DeleteOne(KorvaEnvironment& environment, QWidget* owner, CopyEngine& engine,
    const DeleteEntry& doomed, Consent& forGood, std::vector<std::string>& left)
{
    const BatchEntry& entry = doomed.entry;
    const bool folder = doomed.status.kind == platform::NativeKind::Folder;
    const bool link = doomed.status.kind == platform::NativeKind::Link;
    // A read-only file stays, as DOS refuses to delete it.
    if (!folder && !link && (doomed.status.mode & 0200) == 0) {
        left.push_back(entry.shown + platform::Cp932FromUtf8(kReadOnlyNote));
        return Deletion::Stayed;
    }
    if (!doomed.trash.empty()) {
        switch (platform::MoveToTrash(entry.native)) {
        case platform::TrashResult::Trashed:
            return Deletion::Gone;
        case platform::TrashResult::Failed:
            left.push_back(entry.shown);
            return Deletion::Stayed;
        case platform::TrashResult::NoTrash:
            // The trash refused it after all (a mount on the way): it is asked about as well.
            if (forGood == Consent::Unasked)
                forGood = AskForGood(environment, owner, entry.shown, false);
            break;
        }
    }
    if (forGood != Consent::Given)
        return Deletion::Kept;
    if (engine.RemoveEntry(entry) == 0)
        return Deletion::Gone;
    left.push_back(entry.shown);
    return Deletion::Stayed;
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
        ShowEntriesLeft("送り元を消せませんでした（コピーは完了しています）：", stayed);
    return skipped || !stayed.empty() ? BatchResult::Incomplete : BatchResult::Done;
}

BatchResult DeleteDroppedEntries(
    KorvaEnvironment& environment, QWidget* owner, const std::vector<std::string>& paths)
{
    if (!ActsForDragSource(environment) || paths.empty())
        return BatchResult::Declined;
    const ScopedDialogOpen busy(environment);
    const bool toTrash = environment.GetProfileInt(kModeSection, kDelToTrashKey, 1) != 0;
    // Every path is resolved, and its trash found, before anything is asked or deleted.
    std::vector<std::string> left;
    std::vector<DeleteEntry> entries;
    std::map<std::string, std::string> trashes;
    for (BatchEntry& entry : ResolveAll(paths)) {
        const platform::NativeStatus status
            = platform::GetNativeStatus(entry.native, platform::Links::DoNotFollow);
        DeleteEntry doomed { std::move(entry), status, {} };
        if (doomed.status.kind == platform::NativeKind::Missing)
            continue;
        if (HoldsDriveRoot(doomed)) {
            left.push_back(doomed.entry.shown + platform::Cp932FromUtf8(kDriveRootNote));
            continue;
        }
        if (toTrash)
            doomed.trash = TrashOf(doomed.entry.native, trashes);
        entries.push_back(std::move(doomed));
    }
    // An entry that is gone is passed over without a word, but the batch did not delete it.
    bool incomplete = entries.size() + left.size() != paths.size();
    Consent forGood = toTrash ? Consent::Unasked : Consent::Given;
    if (!entries.empty()
        && !AskBeforeDeleting(environment, owner, entries, paths.size() > 1, forGood))
        return BatchResult::Declined;
    // Removing asks nothing; the engine's control stays silent.
    ScriptedCopyLoopControl silent;
    CopyEngine engine(silent, environment.DragSource());
    for (const DeleteEntry& doomed : entries)
        incomplete = DeleteOne(environment, owner, engine, doomed, forGood, left) != Deletion::Gone
            || incomplete;
    if (!left.empty())
        ShowEntriesLeft("消せませんでした：", left);
    return incomplete || !left.empty() ? BatchResult::Incomplete : BatchResult::Done;
}
