#include "samples/SampleFileNames.h"

#include "platform/DosFs.h"
#include "platform/FileIo.h"
#include "platform/Text.h"
#include "samples/SampleStore.h"

#include <filesystem>

SampleFileNames::SampleFileNames(std::string_view storeFolder)
{
    if (storeFolder.empty())
        return;
    nativeFolder_ = platform::NativeFolder(storeFolder).value_or("");
    if (nativeFolder_.empty())
        return;
    // The names alone, and a look at the sample files among them: a search would look at every
    // entry of the folder first.
    const std::string pattern = std::string("*") + kSampleExtension;
    for (platform::FolderEntryName& entry : platform::FolderEntryNames(nativeFolder_)) {
        if (!platform::MatchesDosWildcard(pattern, entry.alias))
            continue;
        std::string native = (std::filesystem::path(nativeFolder_) / entry.nativeName).string();
        if (platform::GetNativeStatus(native).kind != platform::NativeKind::Folder)
            existing_.emplace(std::move(entry.alias), std::move(native));
    }
}

std::string SampleFileNames::Native(std::string_view base) const
{
    if (nativeFolder_.empty())
        return {};
    const std::string name = std::string(base) + kSampleExtension;
    const auto found = existing_.find(name);
    if (found != existing_.end())
        return found->second;
    return (std::filesystem::path(nativeFolder_) / platform::Utf8FromCp932(name)).string();
}

bool SampleFileNames::Exists(std::string_view base) const
{
    return existing_.count(std::string(base) + kSampleExtension) != 0;
}
