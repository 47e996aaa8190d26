#include "model/FileListData.h"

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

void FileListData::Clear()
{
    items_.clear();
    ++revision_;
}

void FileListData::Add(std::string line)
{
    items_.push_back(std::move(line));
    ++revision_;
}

void FileListData::SetItems(std::vector<std::string> items)
{
    items_ = std::move(items);
    ++revision_;
}
