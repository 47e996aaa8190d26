#include "model/FileListData.h"

#include "model/FileEntry.h"
#include "model/FileKind.h"

#include <utility>

void FileListHooks::SelectDiscFolder(FileListData&, std::string_view) { }

int FileListHooks::LoadStore(FileListData&, std::string_view)
{
    return 0;
}

std::string_view FileListData::Text(int index) const
{
    if (index < 0 || index >= Count())
        return {};
    return items_[static_cast<std::size_t>(index)];
}

std::int16_t FileListData::Kind(int index) const
{
    if (index < 0 || index >= Count())
        return kKindOther;
    const auto at = static_cast<std::size_t>(index);
    return kinds_[at] != kKindByLine ? kinds_[at] : FileKind(ParseEntry(items_[at]).extension);
}

std::optional<platform::EntryTimes> FileListData::Times(int index) const
{
    if (index < 0 || index >= Count())
        return std::nullopt;
    return times_[static_cast<std::size_t>(index)];
}

void FileListData::Clear()
{
    items_.clear();
    kinds_.clear();
    times_.clear();
    ++revision_;
}

void FileListData::Add(std::string line)
{
    items_.push_back(std::move(line));
    kinds_.push_back(kKindByLine);
    times_.emplace_back();
    ++revision_;
}

void FileListData::Insert(int index, std::string line)
{
    items_.insert(items_.begin() + index, std::move(line));
    kinds_.insert(kinds_.begin() + index, kKindByLine);
    times_.insert(times_.begin() + index, std::nullopt);
    ++revision_;
}

void FileListData::Erase(int index)
{
    items_.erase(items_.begin() + index);
    kinds_.erase(kinds_.begin() + index);
    times_.erase(times_.begin() + index);
    ++revision_;
}

void FileListData::Replace(int index, std::string line, std::int16_t kind)
{
    items_[static_cast<std::size_t>(index)] = std::move(line);
    kinds_[static_cast<std::size_t>(index)] = kind;
    times_[static_cast<std::size_t>(index)].reset();
    ++revision_;
}

void FileListData::SetItems(std::vector<std::string> items, std::vector<std::int16_t> kinds,
    std::vector<std::optional<platform::EntryTimes>> times)
{
    if (kinds.size() != items.size())
        kinds.assign(items.size(), kKindByLine);
    if (times.size() != items.size())
        times.assign(items.size(), std::nullopt);
    items_ = std::move(items);
    kinds_ = std::move(kinds);
    times_ = std::move(times);
    ++revision_;
}
