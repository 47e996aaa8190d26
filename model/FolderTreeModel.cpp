#include "model/FolderTreeModel.h"

#include "model/EntryOrder.h"
#include "platform/Text.h"

#include <algorithm>

namespace {

// The order of the file lists' name columns over at most the first nine bytes, as the tree has
// always sorted: ASCII letters folded, a shorter name before its longer continuations.
bool NameBefore(const std::string& a, const std::string& b)
{
    return CompareColumns(a, b, 0, 9) < 0;
}

bool LiesInside(std::string_view path, std::string_view folder)
{
    return path.size() > folder.size() && path.substr(0, folder.size()) == folder
        && path[folder.size()] == '\\';
}

} // namespace

std::string_view FolderTreeModel::PathOf(std::string_view item)
{
    std::size_t bar = platform::FindChar(item, '|');
    return bar == std::string_view::npos ? std::string_view() : item.substr(bar + 1);
}

std::string_view FolderTreeModel::ConnectorsOf(std::string_view item)
{
    std::size_t bar = platform::FindChar(item, '|');
    if (bar == std::string_view::npos || bar < 3)
        return {};
    return item.substr(3, bar - 3);
}

std::string_view FolderTreeModel::NameOf(std::string_view item)
{
    std::size_t slash = platform::FindLastChar(item, '\\');
    return slash == std::string_view::npos ? PathOf(item) : item.substr(slash + 1);
}

int FolderTreeModel::IndexOf(std::string_view path) const
{
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (PathOf(items_[i]) == path)
            return static_cast<int>(i);
    }
    return -1;
}

void FolderTreeModel::ClearCurrentMark()
{
    auto it = std::find_if(
        items_.begin(), items_.end(), [](const std::string& item) { return IsCurrent(item); });
    if (it != items_.end())
        (*it)[0] = '0';
}

std::vector<std::string> FolderTreeModel::SortedSubfolders(std::string_view path)
{
    // Every subfolder is shown, however many there are.
    std::vector<std::string> names = source_.Subfolders(path);
    std::sort(names.begin(), names.end(), NameBefore);
    return names;
}

void FolderTreeModel::ShowPath(std::string_view path)
{
    shownPath_ = path;
    std::string drive(path.substr(0, 2));
    items_.assign(1, "001|" + drive);
    if (path.size() <= 2) {
        ExpandFolder(drive, MakeCurrent::Yes);
        return;
    }
    // Open every level above the last, from the drive down, then the last one as current.
    for (std::size_t slash = platform::FindChar(path, '\\'); slash != std::string_view::npos;
         slash = platform::FindChar(path, '\\', slash + 1)) {
        ExpandFolder(path.substr(0, slash), MakeCurrent::No);
    }
    ExpandFolder(path, MakeCurrent::Yes);
}

int FolderTreeModel::ExpandFolder(std::string_view path, MakeCurrent makeCurrent)
{
    if (makeCurrent == MakeCurrent::Yes)
        ClearCurrentMark();
    int index = IndexOf(path);
    if (index < 0)
        return -2;
    std::string& entry = items_[static_cast<std::size_t>(index)];
    if (IsExpanded(entry)) {
        if (makeCurrent == MakeCurrent::Yes)
            entry[0] = '1';
        return -1;
    }
    const char flag = entry[2];
    const std::string connectors(ConnectorsOf(entry));
    entry = std::string(makeCurrent == MakeCurrent::Yes ? "11" : "01") + flag + connectors + "|"
        + std::string(path);

    std::vector<std::string> names = SortedSubfolders(path);
    std::vector<std::string> children;
    children.reserve(names.size());
    for (std::size_t k = 0; k < names.size(); ++k) {
        std::string childPath = std::string(path) + "\\" + names[k];
        bool last = k + 1 == names.size();
        children.push_back(std::string(source_.HasSubfolder(childPath) ? "001" : "000") + connectors
            + (last ? "1|" : "0|") + childPath);
    }
    items_.insert(items_.begin() + index + 1, children.begin(), children.end());
    return 0;
}

int FolderTreeModel::CollapseFolder(std::string_view path)
{
    int index = IndexOf(path);
    if (index < 0)
        return -2;
    std::string& entry = items_[static_cast<std::size_t>(index)];
    if (!IsExpanded(entry))
        return -1;
    entry
        = std::string("00") + entry[2] + std::string(ConnectorsOf(entry)) + "|" + std::string(path);
    auto first = items_.begin() + index + 1;
    auto end = std::find_if(first, items_.end(),
        [&](const std::string& item) { return !LiesInside(PathOf(item), path); });
    items_.erase(first, end);
    return 0;
}
