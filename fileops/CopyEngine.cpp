#include "fileops/CopyEngine.h"

#include "model/FitPath.h"
#include "model/ListNames.h"
#include "platform/DosFs.h"

#include <algorithm>
#include <optional>

namespace {

// The kernel copies this much between two progress reports and cancel checks; the program's own
// buffer, where the kernel cannot copy, holds a quarter of it.
constexpr std::size_t kKernelChunk = 16 * 1024 * 1024;
constexpr std::size_t kBufferSize = 4 * 1024 * 1024;

// The width of the progress display's path lines.
constexpr int kShownPathWidth = 40;

// The masks of the tree walk. The folder pass takes hidden and system folders too: a folder copy
// that left them out would be incomplete without a word.
constexpr unsigned kFolderPass
    = platform::kDosDirectory | platform::kDosHidden | platform::kDosSystem;
constexpr unsigned kFilePass
    = platform::kDosReadOnly | platform::kDosHidden | platform::kDosSystem | platform::kDosArchive;

std::string NameAfterLast(std::string_view path, char separator)
{
    std::size_t at = path.rfind(separator);
    return std::string(at == std::string_view::npos ? path : path.substr(at + 1));
}

std::string Upper(std::string text)
{
    for (char& c : text) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

// True when `inner` is `outer` or lies below it, as "\"-separated (DOS) or "/"-separated
// (native) paths.
bool IsSameOrBelow(std::string_view inner, std::string_view outer, char separator)
{
    if (inner == outer)
        return true;
    return inner.size() > outer.size() && inner.substr(0, outer.size()) == outer
        && inner[outer.size()] == separator;
}

std::string JoinDos(std::string_view folder, std::string_view name)
{
    std::string path(folder);
    if (path.empty() || path.back() != '\\')
        path += '\\';
    path += name;
    return path;
}

std::string JoinNative(const std::string& folder, const std::string& name)
{
    return folder.empty() || folder.back() != '/' ? folder + "/" + name : folder + name;
}

CopyError ErrorOf(platform::WriteStatus status)
{
    return status == platform::WriteStatus::DiskFull ? CopyError::DiskFull : CopyError::WriteError;
}

bool IsWritable(const platform::NativeStatus& status)
{
    return (status.mode & 0200) != 0;
}

// Whether an entry is still the one that was copied: the same file, unchanged since. A folder
// changes its time as its contents go, so only its identity counts.
bool IsStill(const platform::NativeStatus& now, const platform::NativeStatus& then)
{
    if (now.kind != then.kind || now.identity != then.identity)
        return false;
    return now.kind == platform::NativeKind::Folder
        || (now.size == then.size && now.modified == then.modified);
}

} // namespace

std::optional<BatchEntry> ResolveBatchEntry(std::string_view dosPath)
{
    const std::string full = platform::FullDosPath(dosPath);
    std::optional<std::string> native = platform::NativeFromDos(full);
    if (full.empty() || !native)
        return std::nullopt;
    return BatchEntry { full, *native, platform::LongDosPath(full) };
}

int PercentOf(std::uint64_t done, std::uint64_t size)
{
    if (size == 0)
        return 0;
    const unsigned __int128 percent = static_cast<unsigned __int128>(done) * 100 / size;
    return static_cast<int>(std::min<unsigned __int128>(percent, 100));
}

CopyEngine::CopyEngine(CopyLoopControl& control, DragSourceKind source)
    : control_(control)
    , source_(source)
{
}

bool CopyEngine::ActsForDragSource() const
{
    return source_ == DragSourceKind::FileList || source_ == DragSourceKind::FolderTree;
}

void CopyEngine::Record(const Place& source)
{
    Record(source, platform::GetNativeStatus(source.native, platform::Links::DoNotFollow));
}

void CopyEngine::Record(const Place& source, const platform::NativeStatus& status)
{
    copied_.push_back({ source.shown, source.native, status });
}

// --- one file ---------------------------------------------------------------------------------

CopyResult CopyEngine::CopyOneFile(
    std::string_view source, std::string_view destination, OverwriteQuestion ask)
{
    std::optional<std::string> from = platform::NativeFromDos(source);
    std::optional<std::string> to = platform::NativeFromDos(destination);
    if (!from)
        return CopyResult::Skipped;
    const std::string shownSource = platform::LongDosPath(source);
    const std::string shownDestination = platform::LongDosPath(destination);
    if (!to) {
        control_.FileError(CopyError::ReadError, FitPath(shownSource, kShownPathWidth),
            FitPath(shownDestination, kShownPathWidth));
        return CopyResult::Failed;
    }
    return CopyFileAt({ std::string(source), *from, shownSource },
        { std::string(destination), *to, shownDestination }, ask);
}

CopyResult CopyEngine::CopyFileAt(
    const Place& source, const Place& destination, OverwriteQuestion ask, Destination known)
{
    using platform::NativeKind;
    const platform::NativeStatus from = platform::GetNativeStatus(source.native);
    if (from.kind == NativeKind::Missing)
        return CopyResult::Skipped;
    // Mostly the destination is missing: one look tells, a link is looked through only then.
    platform::NativeStatus existing = known == Destination::Absent
        ? platform::NativeStatus {}
        : platform::GetNativeStatus(destination.native, platform::Links::DoNotFollow);
    const bool exists = existing.kind != NativeKind::Missing;
    if (existing.kind == NativeKind::Link)
        existing = platform::GetNativeStatus(destination.native);
    if (exists && ask != OverwriteQuestion::Never
        && control_.OverwriteOnConflict(destination.shown) != ConflictAnswer::Replace)
        return CopyResult::Skipped;
    // The same file under another spelling, an alias, or a link to it: copying would truncate
    // the source itself.
    if (existing.kind != NativeKind::Missing && existing.identity == from.identity)
        return CopyResult::Failed;
    if (control_.UserCancelled())
        return CopyResult::Failed;

    const std::string shownSource = FitPath(source.shown, kShownPathWidth);
    const std::string shownDestination = FitPath(destination.shown, kShownPathWidth);
    control_.UpdateProgress(0);
    control_.UpdateStatusLine(1, shownSource);
    control_.UpdateStatusLine(2, "   --->");
    control_.UpdateStatusLine(3, shownDestination);

    platform::SourceFile in;
    // A destination that cannot be written in place (a folder, a read-only file) is not
    // replaced either, as the old platform could not open it for writing.
    const bool replaceable = !exists || (existing.kind == NativeKind::File && IsWritable(existing));
    if (!in.Open(source.native) || !replaceable) {
        control_.FileError(CopyError::ReadError, shownSource, shownDestination);
        return CopyResult::Failed;
    }
    platform::ReplacementFile out;
    switch (out.Create(destination.native, from.mode,
        exists ? platform::Placement::Replace : platform::Placement::NewFile)) {
    case platform::CreateStatus::Created:
        break;
    case platform::CreateStatus::DiskFull:
        control_.FileError(CopyError::DiskFull, shownSource, shownDestination);
        return CopyResult::Failed;
    case platform::CreateStatus::CannotCreate:
        control_.FileError(CopyError::ReadError, shownSource, shownDestination);
        return CopyResult::Failed;
    }
    CopyResult result = CopyContent(in, out, from.size, shownSource, shownDestination);
    if (result != CopyResult::Copied)
        return result;
    const platform::WriteStatus committed = out.Commit(from.modified);
    if (committed != platform::WriteStatus::Written) {
        control_.FileError(ErrorOf(committed), shownSource, shownDestination);
        return CopyResult::Failed;
    }
    control_.UpdateStatusLine(1, "");
    control_.UpdateStatusLine(2, "");
    control_.UpdateProgress(0);
    Record(source, from);
    return CopyResult::Copied;
}

// Moves the content: a reflink where the file system shares blocks, the kernel's copy where it
// can, the program's own buffer otherwise. Progress is reported whenever the whole percent
// changes, and the batch can be cancelled between chunks.
CopyResult CopyEngine::CopyContent(platform::SourceFile& in, platform::ReplacementFile& out,
    std::uint64_t size, const std::string& shownSource, const std::string& shownDestination)
{
    using platform::WriteStatus;
    if (size > 0 && reflinks_) {
        if (out.Clone(in)) {
            control_.UpdateProgress(100);
            return CopyResult::Copied;
        }
        // A file system without reflinks answers the same for every file of the batch.
        reflinks_ = false;
    }
    std::uint64_t done = 0;
    int shown = 0;
    bool kernel = true;
    for (;;) {
        std::size_t moved = 0;
        WriteStatus status = WriteStatus::Written;
        if (kernel) {
            bool unsupported = false;
            status = out.CopyChunk(in, kKernelChunk, moved, unsupported);
            if (unsupported && done == 0) {
                kernel = false;
                continue;
            }
            // The kernel copies nothing from files that report no size (as /proc does); the
            // buffer reads them.
            if (status == WriteStatus::Written && moved == 0 && done == 0 && size == 0) {
                kernel = false;
                continue;
            }
        } else {
            if (buffer_.empty())
                buffer_.resize(kBufferSize);
            const long got = in.Read(buffer_.data(), buffer_.size());
            if (got < 0) {
                control_.FileError(CopyError::ReadError, shownSource, shownDestination);
                return CopyResult::Failed;
            }
            moved = static_cast<std::size_t>(got);
            if (moved > 0)
                status = out.Write(buffer_.data(), moved);
        }
        if (status != WriteStatus::Written) {
            control_.FileError(ErrorOf(status), shownSource, shownDestination);
            return CopyResult::Failed;
        }
        if (moved == 0)
            return CopyResult::Copied;
        done += moved;
        const int percent = PercentOf(done, size);
        if (percent != shown) {
            shown = percent;
            control_.UpdateProgress(percent);
        }
        if (control_.UserCancelled())
            return CopyResult::Failed;
        // The size the source had when it was opened is copied; asking the kernel once more
        // only to hear of the end costs a small file a tenth of its time.
        if (kernel && done == size)
            return CopyResult::Copied;
    }
}

CopyResult CopyEngine::CopyLinkAt(const Place& source, const Place& destination)
{
    const bool exists
        = platform::GetNativeStatus(destination.native, platform::Links::DoNotFollow).kind
        != platform::NativeKind::Missing;
    if (exists && control_.OverwriteOnConflict(destination.shown) != ConflictAnswer::Replace)
        return CopyResult::Skipped;
    if (control_.UserCancelled())
        return CopyResult::Failed;
    const platform::WriteStatus status = platform::CopyLink(source.native, destination.native,
        exists ? platform::Placement::Replace : platform::Placement::NewFile);
    if (status != platform::WriteStatus::Written) {
        control_.FileError(
            status == platform::WriteStatus::DiskFull ? CopyError::DiskFull : CopyError::ReadError,
            FitPath(source.shown, kShownPathWidth), FitPath(destination.shown, kShownPathWidth));
        return CopyResult::Failed;
    }
    Record(source);
    return CopyResult::Copied;
}

// --- folder trees -----------------------------------------------------------------------------

CopyResult CopyEngine::WalkTree(
    const Place& source, const Place& destination, WalkOperation operation)
{
    const bool copy = operation == WalkOperation::Copy;
    bool whole = true;
    // One listing serves both passes: the folders first, then the files.
    const std::vector<platform::DosDirEntry> entries
        = ListEntries(kFolderPass | kFilePass, JoinDos(source.dos, "*.*"));
    for (const platform::DosDirEntry& folder : entries) {
        if ((folder.attributes & platform::kDosDirectory) == 0)
            continue;
        const Place s { JoinDos(source.dos, folder.name),
            JoinNative(source.native, folder.nativeName), JoinDos(source.shown, folder.longName) };
        if (!copy) {
            const bool emptied = folder.isLink || WalkTree(s, {}, operation) == CopyResult::Copied;
            whole = RemoveOne(s, !folder.isLink, folder.isLink) && emptied && whole;
            continue;
        }
        const Place t { JoinDos(destination.dos, folder.name),
            JoinNative(destination.native, folder.nativeName),
            JoinDos(destination.shown, folder.longName) };
        const CopyResult copied = folder.isLink ? CopyLinkAt(s, t) : CopyFolderAt(s, t);
        if (copied == CopyResult::Failed)
            return CopyResult::Failed;
        whole = whole && copied == CopyResult::Copied;
    }
    for (const platform::DosDirEntry& file : entries) {
        if ((file.attributes & platform::kDosDirectory) != 0)
            continue;
        const Place s { JoinDos(source.dos, file.name), JoinNative(source.native, file.nativeName),
            JoinDos(source.shown, file.longName) };
        const bool isLink = file.isLink || file.isDanglingLink;
        if (!copy) {
            whole = RemoveOne(s, false, isLink) && whole;
            continue;
        }
        const Place t { JoinDos(destination.dos, file.name),
            JoinNative(destination.native, file.nativeName),
            JoinDos(destination.shown, file.longName) };
        CopyResult copied = isLink
            ? CopyLinkAt(s, t)
            : CopyFileAt(s, t, OverwriteQuestion::Ask,
                destination.fresh ? Destination::Absent : Destination::MayExist);
        if (copied == CopyResult::Failed)
            return CopyResult::Failed;
        whole = whole && copied == CopyResult::Copied;
    }
    return whole ? CopyResult::Copied : CopyResult::Skipped;
}

// Makes the target folder (it must not exist yet), copies the tree into it and gives it the
// source's modification time.
CopyResult CopyEngine::CopyFolderAt(const Place& source, Place target)
{
    const platform::NativeStatus from = platform::GetNativeStatus(source.native);
    target.fresh = platform::MakeNativeFolder(target.native) == 0;
    if (!target.fresh
        && platform::GetNativeStatus(target.native).kind != platform::NativeKind::Folder) {
        control_.FileError(CopyError::ReadError, FitPath(source.shown, kShownPathWidth),
            FitPath(target.shown, kShownPathWidth));
        return CopyResult::Failed;
    }
    CopyResult result = WalkTree(source, target, WalkOperation::Copy);
    if (result != CopyResult::Failed)
        platform::SetNativeModified(target.native, from.modified);
    if (result == CopyResult::Copied)
        Record(source);
    return result;
}

int CopyEngine::WalkDir(
    std::string_view source, std::string_view destination, WalkOperation operation)
{
    const std::string from = platform::FullDosPath(source);
    std::optional<std::string> native = platform::NativeFromDos(from);
    if (from.empty() || !native)
        return -1;
    const Place top { from, *native, platform::LongDosPath(from) };
    if (operation == WalkOperation::Remove) {
        bool whole = WalkTree(top, {}, operation) == CopyResult::Copied;
        whole = RemoveOne(top, true, false) && whole;
        return whole ? 0 : -1;
    }
    const std::string to = platform::FullDosPath(destination);
    std::optional<std::string> target = platform::NativeFromDos(to);
    if (to.empty() || !target || IsSameOrBelow(Upper(to), Upper(from), '\\')
        || IsSameOrBelow(platform::ResolvedPath(*target), platform::ResolvedPath(*native), '/'))
        return -1;
    return WalkTree(top, { to, *target, platform::LongDosPath(to) }, operation)
            == CopyResult::Failed
        ? -1
        : 0;
}

// --- entries of a batch -----------------------------------------------------------------------

CopyResult CopyEngine::CopyEntry(std::string_view source, std::string_view folder)
{
    const std::optional<BatchEntry> from = ResolveBatchEntry(source);
    if (!from)
        return ActsForDragSource() ? CopyResult::Failed : CopyResult::Skipped;
    const std::string into = platform::FullDosPath(folder);
    return CopyEntry(*from,
        ResolveBatchEntry(folder).value_or(BatchEntry { into, "", platform::LongDosPath(into) }));
}

CopyResult CopyEngine::CopyEntry(const BatchEntry& from, const BatchEntry& into)
{
    if (!ActsForDragSource())
        return CopyResult::Skipped;
    const platform::NativeStatus status
        = platform::GetNativeStatus(from.native, platform::Links::DoNotFollow);
    if (status.kind == platform::NativeKind::Missing)
        return CopyResult::Failed;
    const Place s { from.dos, from.native, from.shown };
    // The destination is the source's native name in the folder: the entry that will be written,
    // named as people read it.
    const std::string nativeName = NameAfterLast(from.native, '/');
    const std::string shownTarget = JoinDos(into.shown, platform::LongNameFromNative(nativeName));
    if (into.native.empty()) {
        control_.FileError(CopyError::ReadError, FitPath(from.shown, kShownPathWidth),
            FitPath(shownTarget, kShownPathWidth));
        return CopyResult::Failed;
    }
    const std::string nativeTarget = JoinNative(into.native, nativeName);
    const Place t { JoinDos(into.dos, NameAfterLast(from.dos, '\\')), nativeTarget, shownTarget };
    if (std::find(destinations_.begin(), destinations_.end(), into.native) == destinations_.end())
        destinations_.push_back(into.native);

    if (status.kind == platform::NativeKind::Link)
        return CopyLinkAt(s, t);
    if (status.kind != platform::NativeKind::Folder) {
        return CopyFileAt(s, t, OverwriteQuestion::Ask);
    }
    // A folder into itself or below itself, by its DOS spelling or where it really lies (a link
    // on the way): the walk would copy into its own copy without end.
    if (IsSameOrBelow(Upper(t.dos), Upper(from.dos), '\\')
        || IsSameOrBelow(
            platform::ResolvedPath(into.native), platform::ResolvedPath(from.native), '/')) {
        control_.FileError(CopyError::FolderIntoItself, from.shown, shownTarget);
        return CopyResult::Failed;
    }
    if (platform::GetNativeStatus(t.native, platform::Links::DoNotFollow).kind
        != platform::NativeKind::Missing) {
        control_.FileError(CopyError::FolderExists, shownTarget, "");
        return CopyResult::Failed;
    }
    return CopyFolderAt(s, t);
}

// --- removing ---------------------------------------------------------------------------------

// Removes one file, link or empty folder. A read-only file stays, as DOS refuses to delete it.
bool CopyEngine::RemoveOne(const Place& entry, bool isFolder, bool isLink)
{
    if (isFolder)
        return platform::RemoveNativeFolder(entry.native) == 0;
    const platform::NativeStatus status
        = platform::GetNativeStatus(entry.native, platform::Links::DoNotFollow);
    if (status.kind == platform::NativeKind::Missing)
        return true;
    if (!isLink && status.kind != platform::NativeKind::Link && !IsWritable(status))
        return false;
    return platform::DeleteNativeEntry(entry.native) == 0;
}

int CopyEngine::RemoveEntry(std::string_view path)
{
    const std::optional<BatchEntry> entry = ResolveBatchEntry(path);
    if (!entry)
        return ActsForDragSource() ? -1 : 0;
    return RemoveEntry(*entry);
}

int CopyEngine::RemoveEntry(const BatchEntry& entry)
{
    if (!ActsForDragSource())
        return 0;
    const Place place { entry.dos, entry.native, entry.shown };
    const platform::NativeStatus status
        = platform::GetNativeStatus(entry.native, platform::Links::DoNotFollow);
    switch (status.kind) {
    case platform::NativeKind::Missing:
        return -1;
    case platform::NativeKind::Folder: {
        bool whole = WalkTree(place, {}, WalkOperation::Remove) == CopyResult::Copied;
        whole = RemoveOne(place, true, false) && whole;
        return whole ? 0 : -1;
    }
    case platform::NativeKind::Link:
        return RemoveOne(place, false, true) ? 0 : -1;
    default:
        return RemoveOne(place, false, false) ? 0 : -1;
    }
}

std::vector<std::string> CopyEngine::DeleteCopiedSources(std::size_t first)
{
    std::vector<std::string> stayed;
    // The copies must be on the disk before their sources go.
    bool flushed = true;
    for (const std::string& destination : destinations_)
        flushed = platform::FlushFileSystem(destination) && flushed;
    for (std::size_t i = first; i < copied_.size(); ++i) {
        const CopiedSource& source = copied_[i];
        const platform::NativeStatus now
            = platform::GetNativeStatus(source.native, platform::Links::DoNotFollow);
        bool removed = false;
        if (flushed && IsStill(now, source.status)) {
            if (now.kind == platform::NativeKind::Folder)
                removed = platform::RemoveNativeFolder(source.native) == 0;
            else if (now.kind == platform::NativeKind::Link || IsWritable(now))
                removed = platform::DeleteNativeEntry(source.native) == 0;
        }
        if (!removed)
            stayed.push_back(source.shown);
    }
    return stayed;
}
