#include "samples/SampleStore.h"

#include "model/FileEntry.h"
#include "model/FileKind.h"
#include "model/KorvaEnvironment.h"
#include "panes/FilePane.h"
#include "panes/OwnerDrawList.h"
#include "platform/DosFs.h"
#include "platform/MessageBox.h"
#include "platform/ModuleFolders.h"
#include "platform/Text.h"
#include "samples/DiscKey.h"
#include "samples/FileStamps.h"
#include "samples/StoreRegister.h"
#include "samples/StripBands.h"
#include "samples/TextLines.h"

#include <cstdio>
#include <set>

namespace {

bool InPictureMode(const OwnerDrawList& list)
{
    return list.DisplayMode() >= 0 && list.DisplayMode() < kFirstTextDisplayMode;
}

// "L%04d" or "CD%04d" names of register line n.
std::string Numbered(const char* format, int n)
{
    char text[16];
    std::snprintf(text, sizeof text, format, n);
    return text;
}

// The strip and index of a folder that keeps its own store, found among its entries under the
// 8.3 names that resolving their DOS paths matches first; empty when either is missing.
NativeStorePaths ListedStorePaths(
    const std::string& nativeFolder, const std::vector<platform::FolderEntryName>& entries)
{
    NativeStorePaths natives;
    for (const platform::FolderEntryName& entry : entries) {
        if (entry.alias == kStripName)
            natives.strip = nativeFolder + "/" + entry.nativeName;
        else if (entry.alias == kIndexName)
            natives.index = nativeFolder + "/" + entry.nativeName;
    }
    if (natives.strip.empty() || natives.index.empty())
        return {};
    return natives;
}

} // namespace

NativeStorePaths NativePaths(const StorePaths& paths)
{
    if (paths.Empty())
        return {};
    std::optional<std::string> strip = platform::NativeFromDos(paths.strip);
    std::optional<std::string> index = platform::NativeFromDos(paths.index);
    if (!strip || !index)
        return {};
    return { std::move(*strip), std::move(*index) };
}

std::string RegisteredFolderPath(std::string_view folder)
{
    return folder.size() > 2 ? std::string(folder.substr(2)) : std::string();
}

SampleStore::SampleStore(KorvaEnvironment& environment, OwnerDrawList& fileList)
    : environment_(environment)
    , fileList_(fileList)
{
    fileList_.Data().hooks = this;
}

SampleStore::~SampleStore()
{
    if (fileList_.Data().hooks == this)
        fileList_.Data().hooks = nullptr;
}

bool SampleStore::CdMode() const
{
    return fileList_.Data().readOnlyMedia;
}

void SampleStore::SelectDiscFolder(FileListData&, std::string_view drive)
{
    discFolder_.clear();
    const std::string key = DiscKey(drive);
    if (key.empty())
        return;
    const std::string& sampleFolder = environment_.SampleFolder();
    // No drive holds the user's program folder, where the sample folder would be by default.
    if (sampleFolder.empty()) {
        ReportUnwritableSampleFolder();
        return;
    }
    const std::string discRegister = sampleFolder + "\\" + kDiscRegisterName;
    int n = LookUpRegister(discRegister, key);
    if (n < 0) {
        n = AppendToRegister(discRegister, key);
        if (n < 0) {
            ReportUnwritableSampleFolder();
            return;
        }
        platform::MakeFolder(sampleFolder + "\\" + Numbered("CD%04d", n));
    }
    discFolder_ = sampleFolder + "\\" + Numbered("CD%04d", n);
}

// The register could be neither opened nor made: the pane goes on without samples, and the user
// learns why once per sample folder rather than at every folder change on the disc.
void SampleStore::ReportUnwritableSampleFolder() const
{
    static std::set<std::string> reported;
    const std::string& folder = environment_.SampleFolder();
    if (!reported.insert(folder).second)
        return;
    const std::string named = folder.empty()
        ? platform::Cp932FromUtf8(platform::NativeUserProgramFolder() + "/TAVREN")
        : folder;
    platform::MessageBox(
        platform::Cp932FromUtf8("CDサンプルフォルダーに書き込めません。\n") + named, {},
        platform::MB_OK | platform::MB_ICONEXCLAMATION);
}

std::string SampleStore::StoreFolder() const
{
    return CdMode() ? discFolder_ : folder_;
}

std::string SampleStore::SampleFilePath(std::string_view base) const
{
    const std::string folder = StoreFolder();
    if (folder.empty())
        return {};
    return folder + "\\" + std::string(base) + kSampleExtension;
}

StorePaths SampleStore::Paths(StoreUse use) const
{
    if (!CdMode())
        return { folder_ + "\\" + kStripName, folder_ + "\\" + kIndexName };
    if (discFolder_.empty())
        return {};
    const std::string folderRegister = discFolder_ + "\\" + kFolderRegisterName;
    const std::string path = RegisteredFolderPath(folder_);
    const int n = use == StoreUse::Build ? RegisterNumber(folderRegister, path)
                                         : LookUpRegister(folderRegister, path);
    if (n < 0)
        return {};
    const std::string stem = discFolder_ + "\\" + Numbered("L%04d", n);
    return { stem + ".BMS", stem + ".TXT" };
}

int SampleStore::LoadStore(FileListData&, std::string_view folder)
{
    folder_ = std::string(folder);
    if (!InPictureMode(fileList_))
        return 0;
    fileList_.ReleaseSamples();
    const StorePaths paths = Paths(StoreUse::Load);
    if (paths.Empty())
        return -1;
    // The store's files by their native paths, found in one read of a folder that keeps its own
    // store: right after a sample run has written into the folder, each DOS path resolved in it
    // would read it anew.
    NativeStorePaths natives;
    if (CdMode())
        natives = NativePaths(paths);
    else if (const std::optional<std::string> native = platform::NativeFolder(folder_))
        natives = ListedStorePaths(*native, platform::FolderEntryNames(*native));
    std::vector<std::string> names;
    std::unique_ptr<StripBands> bands = natives.Empty()
        ? nullptr
        : StripBands::OpenNative(natives.strip, fileList_.SampleHeight());
    if (!bands || !ReadNativeTextLines(natives.index, names))
        return -1;
    const platform::NativeStatus strip = platform::GetNativeStatus(natives.strip);
    std::unique_ptr<platform::Palette> palette = bands->CreateDevicePalette();
    fileList_.SetSamples(names, std::move(bands), std::move(palette));
    if (strip.kind == platform::NativeKind::File)
        MarkStaleSamples(names, strip.modified);
    return 0;
}

// The listed pictures and videos that have a band but may have changed since the strip was
// written: by the test a remake uses to take a band again, on the times the folder read found.
void SampleStore::MarkStaleSamples(
    const std::vector<std::string>& names, platform::FileTime stripTime)
{
    const std::set<std::string_view> banded(names.begin(), names.end());
    std::vector<std::string> stale;
    const FileListData& list = fileList_.Data();
    for (int item = 0; item < list.Count(); ++item) {
        const ParsedEntry entry = ParseEntry(list.Text(item));
        const std::int16_t kind = list.Kind(item);
        if (entry.kind != EntryKind::File || kind < kKindBitmap || kind > kKindAvi
            || !banded.count(entry.name))
            continue;
        const std::optional<platform::EntryTimes> times = ListedTimes(item, entry);
        if (times && !UnchangedSince(*times, stripTime))
            stale.push_back(entry.FileName());
    }
    if (!stale.empty())
        fileList_.SetStaleSamples(std::move(stale));
}

std::optional<platform::EntryTimes> SampleStore::ListedTimes(
    int item, const ParsedEntry& entry) const
{
    if (std::optional<platform::EntryTimes> times = fileList_.Data().Times(item))
        return times;
    const std::optional<std::string> native
        = platform::NativeFromDos(folder_ + "\\" + entry.FileName());
    const std::optional<FileStamp> stamp = native ? StampOf(*native) : std::nullopt;
    if (!stamp)
        return std::nullopt;
    return platform::EntryTimes { stamp->modified, stamp->changed };
}
