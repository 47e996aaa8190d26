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

std::vector<SubfolderSource::Subfolder> FolderTreeModel::SortedSubfolders(
    const std::optional<std::string>& where)
{
    if (!where)
        return {};
    // Every subfolder is shown, however many there are.
    std::vector<SubfolderSource::Subfolder> subfolders = source_.Subfolders(*where);
    std::sort(subfolders.begin(), subfolders.end(),
        [](const auto& a, const auto& b) { return NameBefore(a.name, b.name); });
    return subfolders;
}

int FolderTreeModel::ShowPath(std::string_view path)
{
    const std::string drive(path.substr(0, 2));
    // The folder names below the drive, when the path goes on from the drive's root.
    std::vector<std::string_view> names;
    std::size_t slash = platform::FindChar(path, '\\');
    const bool belowDrive = path.size() > 2;
    if (belowDrive && slash == 2) {
        while (slash != std::string_view::npos) {
            const std::size_t next = platform::FindChar(path, '\\', slash + 1);
            names.push_back(path.substr(slash + 1, next - slash - 1));
            slash = next;
        }
    }

    // The subfolders of each level from the drive down, each folder reached from its parent's
    // listing; a level that is not there ends the walk, and the levels below stay closed. A
    // level whose path is longer than the system takes refuses the whole path.
    std::vector<std::vector<SubfolderSource::Subfolder>> levels;
    std::vector<std::size_t> chosen;
    std::optional<std::string> where = source_.Find(drive);
    const bool walk = !belowDrive || !names.empty();
    while (walk) {
        levels.push_back(SortedSubfolders(where));
        if (levels.size() > names.size())
            break;
        const auto& listed = levels.back();
        const std::string_view name = names[levels.size() - 1];
        auto child = std::find_if(
            listed.begin(), listed.end(), [&](const auto& s) { return s.name == name; });
        if (child == listed.end())
            break;
        if (child->where.empty())
            return -1;
        chosen.push_back(static_cast<std::size_t>(child - listed.begin()));
        where = child->where;
    }

    shownPath_ = path;
    items_.assign(1, "001|" + drive);
    std::size_t index = 0;
    for (std::size_t level = 0; level < levels.size(); ++level) {
        const bool current = level == names.size();
        Open(index, levels[level], current ? MakeCurrent::Yes : MakeCurrent::No);
        if (level < chosen.size())
            index += 1 + chosen[level];
    }
    return 0;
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
    Open(static_cast<std::size_t>(index), SortedSubfolders(source_.Find(path)), makeCurrent);
    return 0;
}

void FolderTreeModel::Open(std::size_t index,
    const std::vector<SubfolderSource::Subfolder>& subfolders, MakeCurrent makeCurrent)
{
    std::string& entry = items_[index];
    const char flag = entry[2];
    const std::string connectors(ConnectorsOf(entry));
    const std::string path(PathOf(entry));
    entry = std::string(makeCurrent == MakeCurrent::Yes ? "11" : "01") + flag + connectors + "|"
        + path;

    std::vector<std::string> children;
    children.reserve(subfolders.size());
    for (std::size_t k = 0; k < subfolders.size(); ++k) {
        const bool last = k + 1 == subfolders.size();
        children.push_back(std::string(subfolders[k].hasSubfolders ? "001" : "000") + connectors
            + (last ? "1|" : "0|") + path + "\\" + subfolders[k].name);
    }
    items_.insert(
        items_.begin() + static_cast<std::ptrdiff_t>(index) + 1, children.begin(), children.end());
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
