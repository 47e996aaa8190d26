#include "samples/SampleFileNames.h"

#include "platform/DosFs.h"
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
    constexpr unsigned kEveryFile = platform::kDosArchive | platform::kDosHidden
        | platform::kDosSystem | platform::kDosReadOnly;
    for (const platform::DosDirEntry& entry :
        platform::FindFiles(std::string(storeFolder) + "\\*" + kSampleExtension, kEveryFile)) {
        if (!(entry.attributes & platform::kDosDirectory))
            existing_.emplace(
                entry.name, (std::filesystem::path(nativeFolder_) / entry.nativeName).string());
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
