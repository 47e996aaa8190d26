#pragma once

// The item strings of a folder tree and the operations that rebuild them. Each item carries its
// whole state in its text:
//   [0] "1" current folder, [1] "1" expanded, [2] "1" has subfolders,
//   [3 .. 3+d-1] one connector digit per level ("1" = last of its siblings), "|", full path.
// The list always starts with the drive entry ("001|C:"). The widget that paints the tree holds
// one of these as its model.

#include <string>
#include <string_view>
#include <vector>

// Where the tree learns what lies below a folder (the file system in the program; a fake in
// tests). Paths are DOS paths without a trailing backslash.
class SubfolderSource {
public:
    virtual ~SubfolderSource() = default;
    // The names of the folder's subfolders, in any order ("." and ".." excluded).
    virtual std::vector<std::string> Subfolders(std::string_view folder) = 0;
    // Whether the folder holds at least one subfolder.
    virtual bool HasSubfolder(std::string_view folder) = 0;
};

class FolderTreeModel {
public:
    enum class MakeCurrent { No, Yes };

    explicit FolderTreeModel(SubfolderSource& source)
        : source_(source)
    {
    }

    // Rebuilds the tree from the drive of `path` so that only the branch leading to `path` is
    // open, and marks `path` current.
    void ShowPath(std::string_view path);

    // 0 expanded; -1 already expanded (then only marked current when asked); -2 no such entry.
    int ExpandFolder(std::string_view path, MakeCurrent makeCurrent);

    // 0 collapsed; -1 not expanded; -2 no such entry.
    int CollapseFolder(std::string_view path);

    const std::vector<std::string>& Items() const { return items_; }
    const std::string& ShownPath() const { return shownPath_; }

    // The parts of an item string.
    static std::string_view PathOf(std::string_view item);
    static std::string_view ConnectorsOf(std::string_view item);
    static std::string_view NameOf(std::string_view item);
    static bool IsCurrent(std::string_view item) { return !item.empty() && item[0] == '1'; }
    static bool IsExpanded(std::string_view item) { return item.size() > 1 && item[1] == '1'; }
    static bool HasSubfolders(std::string_view item) { return item.size() > 2 && item[2] == '1'; }

private:
    int IndexOf(std::string_view path) const;
    void ClearCurrentMark();
    std::vector<std::string> SortedSubfolders(std::string_view path);

    SubfolderSource& source_;
    std::vector<std::string> items_;
    std::string shownPath_;
};
