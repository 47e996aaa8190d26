#include "fileops/CopyEngine.h"

#include "model/FitPath.h"
#include "model/ListNames.h"
#include "platform/DosFs.h"
#include "platform/TemporaryNames.h"
#include "platform/Text.h"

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

std::string FolderOf(const std::string& native)
{
    const std::size_t slash = native.rfind('/');
    return slash == std::string::npos ? "." : native.substr(0, slash == 0 ? 1 : slash);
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

CopyEngine::Identity CopyEngine::KeyOf(const platform::FileIdentity& identity)
{
    return { identity.device, identity.inode };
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
    // The file is taken as the user named it, links followed.
    const std::string file = platform::ResolvedPath(*from);
    Place s { std::string(source), file, platform::LongDosPath(source), nullptr,
        NameAfterLast(file, '/') };
    Place t { std::string(destination), to ? *to : std::string(),
        platform::LongDosPath(destination), nullptr, NameAfterLast(to ? *to : std::string(), '/') };
    platform::FolderHandle sourceFolder;
    platform::FolderHandle targetFolder;
    if (!sourceFolder.Open(FolderOf(file)))
        return platform::GetNativeStatus(file).kind == platform::NativeKind::Missing
            ? CopyResult::Skipped
            : Refuse(CopyError::ReadError, s, t);
    s.folder = &sourceFolder;
    const platform::NativeStatus status = sourceFolder.StatusOf(s.name);
    if (status.kind == platform::NativeKind::Missing)
        return CopyResult::Skipped;
    if (!to || !targetFolder.Open(FolderOf(*to)))
        return Refuse(CopyError::ReadError, s, t);
    t.folder = &targetFolder;
    if (status.kind == platform::NativeKind::Folder)
        return Refuse(CopyError::ReadError, s, t);
    if (status.kind != platform::NativeKind::File)
        return CopySpecialAt(s, status, t, Destination::MayExist);
    return CopyFileAt(s, status, t, ask, Destination::MayExist);
}

CopyResult CopyEngine::Refuse(CopyError error, const Place& source, const Place& destination)
{
    control_.FileError(
        error, FitPath(source.shown, kShownPathWidth), FitPath(destination.shown, kShownPathWidth));
    return CopyResult::Failed;
}

// Copies a file, link or special file of a folder copy, as its kind says.
CopyResult CopyEngine::CopyOneAt(const Place& source, const platform::NativeStatus& from,
    const Place& destination, Destination known)
{
    switch (from.kind) {
    case platform::NativeKind::Missing:
        return CopyResult::Skipped; // gone since the folder was listed
    case platform::NativeKind::File:
        return CopyFileAt(source, from, destination, OverwriteQuestion::Ask, known);
    case platform::NativeKind::Link:
        return CopyLinkAt(source, destination, known);
    case platform::NativeKind::Folder:
        return CopyFolderAt(source, from, destination, known);
    default:
        return CopySpecialAt(source, from, destination, known);
    }
}

// What stands at a destination, links not followed; nothing is looked at where the copy knows
// that nothing can stand.
platform::NativeStatus CopyEngine::ExistingAt(const Place& destination, Destination known)
{
    if (known == Destination::Absent)
        return {};
    return destination.folder->StatusOf(destination.name);
}

CopyResult CopyEngine::CopyFileAt(const Place& source, const platform::NativeStatus& from,
    const Place& destination, OverwriteQuestion ask, Destination known)
{
    using platform::NativeKind;
    // Mostly the destination is missing: one look tells, a link is looked through only then.
    platform::NativeStatus existing = ExistingAt(destination, known);
    const bool exists = existing.kind != NativeKind::Missing;
    if (existing.kind == NativeKind::Inaccessible)
        return Refuse(CopyError::ReadError, source, destination);
    if (existing.kind == NativeKind::Link)
        existing = destination.folder->StatusOf(destination.name, platform::Links::Follow);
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

    // A destination that cannot be written in place (a folder, a read-only file) is not
    // replaced either, as the old platform could not open it for writing.
    const bool replaceable = !exists || (existing.kind == NativeKind::File && IsWritable(existing));
    if (!replaceable)
        return Refuse(CopyError::ReadError, source, destination);
    const platform::Placement placement
        = exists ? platform::Placement::Replace : platform::Placement::NewFile;
    if (from.links > 1 && linkedCopies_.count(KeyOf(from.identity)) != 0)
        return HardLinkAt(source, from, destination, placement);
    platform::SourceFile in;
    if (!in.Open(*source.folder, source.name, from.identity))
        return Refuse(CopyError::ReadError, source, destination);
    platform::ReplacementFile out;
    switch (out.Create(*destination.folder, destination.name, from.mode, placement)) {
    case platform::CreateStatus::Created:
        break;
    case platform::CreateStatus::DiskFull:
        return Refuse(CopyError::DiskFull, source, destination);
    case platform::CreateStatus::CannotCreate:
        return Refuse(CopyError::ReadError, source, destination);
    }
    CopyResult result = CopyContent(in, out, from, shownSource, shownDestination);
    if (result != CopyResult::Copied)
        return result;
    platform::WriteStatus written = out.KeepAttributesOf(in);
    if (written == platform::WriteStatus::Written)
        written = out.Commit(from.modified);
    if (written != platform::WriteStatus::Written)
        return Refuse(ErrorOf(written), source, destination);
    if (from.links > 1) {
        linkedCopies_[KeyOf(from.identity)]
            = { destination.native, destination.folder->StatusOf(destination.name).identity };
    }
    control_.UpdateStatusLine(1, "");
    control_.UpdateStatusLine(2, "");
    control_.UpdateProgress(0);
    Record(source, from);
    return CopyResult::Copied;
}

// A further name of a file whose copy this batch has made: the copy gets the further name too,
// as the source has.
CopyResult CopyEngine::HardLinkAt(const Place& source, const platform::NativeStatus& from,
    const Place& destination, platform::Placement placement)
{
    const LinkedCopy& copy = linkedCopies_.at(KeyOf(from.identity));
    const platform::WriteStatus linked = platform::AddHardLink(
        copy.native, copy.identity, *destination.folder, destination.name, placement);
    if (linked != platform::WriteStatus::Written)
        return Refuse(ErrorOf(linked), source, destination);
    control_.UpdateProgress(100);
    control_.UpdateStatusLine(1, "");
    control_.UpdateStatusLine(2, "");
    control_.UpdateProgress(0);
    Record(source, from);
    return CopyResult::Copied;
}

// Moves the content: a reflink where the file system shares blocks, else the kernel's copy
// where it can and the program's own buffer otherwise, over the data of a sparse file only, so
// that its holes stay holes. Progress is reported whenever the whole percent changes, and the
// batch can be cancelled between chunks. A source that ends before the size it had when it was
// looked at, or that grew meanwhile, fails with the read error.
CopyResult CopyEngine::CopyContent(platform::SourceFile& in, platform::ReplacementFile& out,
    const platform::NativeStatus& from, const std::string& shownSource,
    const std::string& shownDestination)
{
    const std::uint64_t size = from.size;
    if (size > 0 && reflinks_) {
        if (out.Clone(in)) {
            control_.UpdateProgress(100);
            return CopyResult::Copied;
        }
        // A file system without reflinks answers the same for every file of the batch.
        reflinks_ = false;
    }
    int shown = 0;
    CopyResult result = CopyResult::Copied;
    if (from.allocated >= size) {
        result = CopyExtent(in, out, 0, size, size, shown, shownSource, shownDestination);
    } else {
        for (std::uint64_t offset = 0; offset < size && result == CopyResult::Copied;) {
            const platform::SourceFile::Extent extent = in.NextData(offset, size);
            if (extent.data >= size)
                break;
            if (!out.Seek(extent.data)) {
                control_.FileError(CopyError::WriteError, shownSource, shownDestination);
                return CopyResult::Failed;
            }
            result = CopyExtent(
                in, out, extent.data, extent.hole, size, shown, shownSource, shownDestination);
            offset = extent.hole;
        }
        if (result != CopyResult::Copied)
            return result;
        // The last data may end before a hole at the end, where no byte more is asked for.
        if (in.Status().size != size) {
            control_.FileError(CopyError::ReadError, shownSource, shownDestination);
            return CopyResult::Failed;
        }
        const platform::WriteStatus sized = out.SetSize(size);
        if (sized != platform::WriteStatus::Written) {
            control_.FileError(ErrorOf(sized), shownSource, shownDestination);
            return CopyResult::Failed;
        }
    }
    return result;
}

// Copies the bytes from `start` to `end` of the source to the same place in the copy; for a
// file that reports no size (as /proc does), everything up to its end.
CopyResult CopyEngine::CopyExtent(platform::SourceFile& in, platform::ReplacementFile& out,
    std::uint64_t start, std::uint64_t end, std::uint64_t size, int& shown,
    const std::string& shownSource, const std::string& shownDestination)
{
    using platform::WriteStatus;
    const bool sized = size > 0;
    std::uint64_t at = start;
    bool kernel = true;
    while (!sized || at < end) {
        // The last request at the end of the file asks for a byte more, which only a source that
        // grew meanwhile has.
        const std::uint64_t left = end - at + (end == size ? 1 : 0);
        const std::size_t wanted = sized
            ? static_cast<std::size_t>(std::min<std::uint64_t>(left, kKernelChunk))
            : kKernelChunk;
        std::size_t moved = 0;
        WriteStatus status = WriteStatus::Written;
        if (kernel) {
            bool unsupported = false;
            status = out.CopyChunk(in, wanted, moved, unsupported);
            // The kernel copies nothing from files that report no size; the buffer reads them.
            if (unsupported
                || (!sized && status == WriteStatus::Written && moved == 0 && at == 0)) {
                kernel = false;
                continue;
            }
        } else {
            if (buffer_.empty())
                buffer_.resize(kBufferSize);
            const long got = in.Read(buffer_.data(), std::min(buffer_.size(), wanted));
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
        if (moved == 0) {
            if (!sized)
                return CopyResult::Copied;
            // The source ended before the size it had when it was opened.
            control_.FileError(CopyError::ReadError, shownSource, shownDestination);
            return CopyResult::Failed;
        }
        at += moved;
        if (sized && at > end) {
            control_.FileError(CopyError::ReadError, shownSource, shownDestination);
            return CopyResult::Failed;
        }
        const int percent = PercentOf(at, size);
        if (percent != shown) {
            shown = percent;
            control_.UpdateProgress(percent);
        }
        if (control_.UserCancelled())
            return CopyResult::Failed;
    }
    return CopyResult::Copied;
}

CopyResult CopyEngine::CopyLinkAt(const Place& source, const Place& destination, Destination known)
{
    const platform::NativeStatus existing = ExistingAt(destination, known);
    const bool exists = existing.kind != platform::NativeKind::Missing;
    if (exists && control_.OverwriteOnConflict(destination.shown) != ConflictAnswer::Replace)
        return CopyResult::Skipped;
    // The link onto the very file it points to, or onto itself: the file would become a link to
    // itself and its content would be gone.
    if (exists) {
        const platform::FileIdentity link = source.folder->StatusOf(source.name).identity;
        const platform::NativeStatus target
            = source.folder->StatusOf(source.name, platform::Links::Follow);
        if (existing.identity == link
            || (target.kind != platform::NativeKind::Missing
                && existing.identity == target.identity))
            return CopyResult::Failed;
    }
    if (control_.UserCancelled())
        return CopyResult::Failed;
    const platform::WriteStatus status
        = platform::CopyLink(*source.folder, source.name, *destination.folder, destination.name,
            exists ? platform::Placement::Replace : platform::Placement::NewFile);
    if (status != platform::WriteStatus::Written)
        return Refuse(
            status == platform::WriteStatus::DiskFull ? CopyError::DiskFull : CopyError::ReadError,
            source, destination);
    Record(source);
    return CopyResult::Copied;
}

// A FIFO is made anew, never opened for reading, which would wait for a writer without end. A
// socket, a device or an entry that cannot be looked at fails with the read error.
CopyResult CopyEngine::CopySpecialAt(const Place& source, const platform::NativeStatus& from,
    const Place& destination, Destination known)
{
    if (from.kind != platform::NativeKind::Fifo)
        return Refuse(CopyError::ReadError, source, destination);
    const platform::NativeStatus existing = ExistingAt(destination, known);
    const bool exists = existing.kind != platform::NativeKind::Missing;
    if (exists && control_.OverwriteOnConflict(destination.shown) != ConflictAnswer::Replace)
        return CopyResult::Skipped;
    if (exists && existing.identity == from.identity)
        return CopyResult::Failed;
    if (exists && existing.kind != platform::NativeKind::File
        && existing.kind != platform::NativeKind::Fifo)
        return Refuse(CopyError::ReadError, source, destination);
    if (control_.UserCancelled())
        return CopyResult::Failed;
    const platform::WriteStatus made
        = platform::MakeFifo(*destination.folder, destination.name, from.mode, from.modified,
            exists ? platform::Placement::Replace : platform::Placement::NewFile);
    if (made != platform::WriteStatus::Written)
        return Refuse(ErrorOf(made), source, destination);
    Record(source, from);
    return CopyResult::Copied;
}

// --- folder trees -----------------------------------------------------------------------------

// Copies the entries of the open folder `from` into the open folder `to`: the folders first,
// then the files, links and FIFOs. Failed at the first failure; Skipped when something was left
// out (an overwrite declined).
CopyResult CopyEngine::CopyTree(const Place& source, const platform::FolderHandle& from,
    const Place& target, const platform::FolderHandle& to, Destination known)
{
    std::vector<std::string> names;
    if (!from.ListNames(names))
        return Refuse(CopyError::ReadError, source, target);
    // Temporary entries of copies into the source, running or killed, are not copied along.
    names.erase(std::remove_if(names.begin(), names.end(),
                    [](const std::string& name) { return platform::IsTemporaryName(name); }),
        names.end());
    std::vector<platform::NativeStatus> statuses;
    statuses.reserve(names.size());
    for (const std::string& name : names)
        statuses.push_back(from.StatusOf(name));
    bool whole = true;
    for (bool folders : { true, false }) {
        for (std::size_t i = 0; i < names.size(); ++i) {
            const platform::NativeStatus& status = statuses[i];
            if ((status.kind == platform::NativeKind::Folder) != folders)
                continue;
            const std::string longName = platform::LongNameFromNative(names[i]);
            const Place s { {}, JoinNative(source.native, names[i]),
                JoinDos(source.shown, longName), &from, names[i] };
            const Place t { {}, JoinNative(target.native, names[i]),
                JoinDos(target.shown, longName), &to, names[i] };
            const CopyResult copied = CopyOneAt(s, status, t, known);
            if (copied == CopyResult::Failed)
                return CopyResult::Failed;
            whole = whole && copied == CopyResult::Copied;
        }
    }
    return whole ? CopyResult::Copied : CopyResult::Skipped;
}

// Makes the target folder, or enters it where it existed when it was asked for, copies the tree
// into it and gives it the source's permission bits, attributes and modification time, after
// its contents, so that a read-only or private folder can be filled first.
CopyResult CopyEngine::CopyFolderAt(
    const Place& source, const platform::NativeStatus& from, const Place& target, Destination known)
{
    platform::FolderHandle in;
    if (!in.OpenIn(*source.folder, source.name))
        return Refuse(CopyError::ReadError, source, target);
    // A folder that this copy copies into or has made, met again in its source: the
    // destination lies inside the source (by a bind mount, say), and the walk would not end.
    if (targets_.count(KeyOf(from.identity)) != 0) {
        control_.FileError(CopyError::FolderIntoItself, source.shown, target.shown);
        return CopyResult::Failed;
    }
    platform::FolderHandle out;
    bool made = false;
    const platform::NativeStatus existing = ExistingAt(target, known);
    if (existing.kind == platform::NativeKind::Folder) {
        if (!out.OpenIn(*target.folder, target.name))
            return Refuse(CopyError::ReadError, source, target);
    } else if (existing.kind != platform::NativeKind::Missing) {
        return Refuse(CopyError::ReadError, source, target);
    } else {
        switch (out.MakeIn(*target.folder, target.name)) {
        case platform::MakeStatus::Made:
            made = true;
            break;
        case platform::MakeStatus::Exists:
            // Not there when it was looked for: never merged into.
            control_.FileError(CopyError::FolderExists, target.shown, "");
            return CopyResult::Failed;
        case platform::MakeStatus::DiskFull:
            return Refuse(CopyError::DiskFull, source, target);
        case platform::MakeStatus::Failed:
            return Refuse(CopyError::ReadError, source, target);
        }
        targets_.insert(KeyOf(out.Status().identity));
    }
    const CopyResult result
        = CopyTree(source, in, target, out, made ? Destination::Absent : Destination::MayExist);
    if (result == CopyResult::Failed)
        return result;
    // A folder that was there already may belong to somebody else, who keeps its bits.
    const platform::WriteStatus kept = out.SetMetadata(in, from);
    if (made && kept != platform::WriteStatus::Written)
        return Refuse(ErrorOf(kept), source, target);
    if (result == CopyResult::Copied)
        Record(source, from);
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
        bool whole = RemoveTree(top) == CopyResult::Copied;
        whole = RemoveOne(top, true, false) && whole;
        return whole ? 0 : -1;
    }
    const std::string to = platform::FullDosPath(destination);
    std::optional<std::string> target = platform::NativeFromDos(to);
    platform::FolderHandle in;
    platform::FolderHandle out;
    if (to.empty() || !target || IsSameOrBelow(Upper(to), Upper(from), '\\') || !in.Open(*native)
        || !out.Open(*target) || out.LiesIn(in.Status().identity))
        return -1;
    targets_.insert(KeyOf(out.Status().identity));
    return CopyTree(top, in, { to, *target, platform::LongDosPath(to) }, out, Destination::MayExist)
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
    platform::FolderHandle sourceFolder;
    const std::string name = NameAfterLast(from.native, '/');
    const platform::NativeStatus status = sourceFolder.Open(FolderOf(from.native))
        ? sourceFolder.StatusOf(name)
        : platform::GetNativeStatus(from.native, platform::Links::DoNotFollow);
    if (status.kind == platform::NativeKind::Missing)
        return CopyResult::Failed;
    const Place s { from.dos, from.native, from.shown, &sourceFolder, name };
    // The destination is the source's native name in the folder: the entry that will be written,
    // named as people read it.
    const std::string shownTarget = JoinDos(into.shown, platform::LongNameFromNative(name));
    platform::FolderHandle targetFolder;
    if (!sourceFolder.IsOpen() || into.native.empty() || !targetFolder.Open(into.native))
        return Refuse(CopyError::ReadError, s, { {}, {}, shownTarget });
    const Place t { JoinDos(into.dos, NameAfterLast(from.dos, '\\')), JoinNative(into.native, name),
        shownTarget, &targetFolder, name };
    if (std::find(destinations_.begin(), destinations_.end(), into.native) == destinations_.end()) {
        destinations_.push_back(into.native);
        // What copies killed before left in the folder goes when a batch writes there again.
        platform::RemoveStaleTemporaries(targetFolder);
    }

    if (status.kind != platform::NativeKind::Folder)
        return CopyOneAt(s, status, t, Destination::MayExist);
    // A folder into itself or below itself, by its DOS spelling or where it really lies (a link
    // on the way): the walk would copy into its own copy without end.
    if (IsSameOrBelow(Upper(t.dos), Upper(from.dos), '\\')
        || targetFolder.LiesIn(status.identity)) {
        control_.FileError(CopyError::FolderIntoItself, from.shown, shownTarget);
        return CopyResult::Failed;
    }
    if (targetFolder.StatusOf(name).kind != platform::NativeKind::Missing) {
        control_.FileError(CopyError::FolderExists, shownTarget, "");
        return CopyResult::Failed;
    }
    targets_.insert(KeyOf(targetFolder.Status().identity));
    return CopyFolderAt(s, status, t, Destination::Absent);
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

// Removes everything below `source`; Skipped when something stayed behind.
CopyResult CopyEngine::RemoveTree(const Place& source)
{
    // A killed copy's temporary entries, which no listing shows, would keep the folder.
    platform::FolderHandle folder;
    if (folder.Open(source.native))
        platform::RemoveStaleTemporaries(folder);
    bool whole = true;
    // One listing serves both passes: the folders first, then the files.
    const std::vector<platform::DosDirEntry> entries
        = ListEntries(kFolderPass | kFilePass, JoinDos(source.dos, "*.*"));
    for (const platform::DosDirEntry& folder : entries) {
        if ((folder.attributes & platform::kDosDirectory) == 0)
            continue;
        const Place s { JoinDos(source.dos, folder.name),
            JoinNative(source.native, folder.nativeName), JoinDos(source.shown, folder.longName) };
        const bool emptied = folder.isLink || RemoveTree(s) == CopyResult::Copied;
        whole = RemoveOne(s, !folder.isLink, folder.isLink) && emptied && whole;
    }
    for (const platform::DosDirEntry& file : entries) {
        if ((file.attributes & platform::kDosDirectory) != 0)
            continue;
        const Place s { JoinDos(source.dos, file.name), JoinNative(source.native, file.nativeName),
            JoinDos(source.shown, file.longName) };
        whole = RemoveOne(s, false, file.isLink || file.isDanglingLink) && whole;
    }
    return whole ? CopyResult::Copied : CopyResult::Skipped;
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
        bool whole = RemoveTree(place) == CopyResult::Copied;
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
