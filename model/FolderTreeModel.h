#pragma once

// The item strings of a folder tree and the operations that rebuild them. Each item carries its
// whole state in its text:
//   [0] "1" current folder, [1] "1" expanded, [2] "1" has subfolders,
//   [3 .. 3+d-1] one connector digit per level ("1" = last of its siblings), "|", full path.
// The list always starts with the drive entry ("001|C:"). The widget that paints the tree holds
// one of these as its model.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Where the tree learns what lies below a folder (the file system in the program; a fake in
// tests). A folder is found by its path once; below it every subfolder comes with where it is, so
// that a walk down many levels never looks a whole path up again. Paths are DOS paths without a
// trailing backslash.
class SubfolderSource {
public:
    struct Subfolder {
        std::string name;
        bool hasSubfolders = false;
        // How the source finds this folder again (the disk keeps its native path); empty when
        // it cannot be looked into because its path is longer than the system takes.
        std::string where;
    };

    virtual ~SubfolderSource() = default;
    // Where the folder at `path` is, or nothing when there is no such folder to look into.
    virtual std::optional<std::string> Find(std::string_view path) = 0;
    // The subfolders of the folder found as `where`, in any order ("." and ".." excluded).
    virtual std::vector<Subfolder> Subfolders(std::string_view where) = 0;
};

class FolderTreeModel {
public:
    enum class MakeCurrent { No, Yes };

    explicit FolderTreeModel(SubfolderSource& source)
        : source_(source)
    {
    }

    // Rebuilds the tree from the drive of `path` so that only the branch leading to `path` is
    // open, and marks `path` current; each level is found once, from the one above. 0, or -1
    // (and the tree left as it was) when the path is longer than the system takes.
    int ShowPath(std::string_view path);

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
    std::vector<SubfolderSource::Subfolder> SortedSubfolders(
        const std::optional<std::string>& where);
    // Marks entry `index` expanded (and current when asked) and inserts its subfolders after it.
    void Open(std::size_t index, const std::vector<SubfolderSource::Subfolder>& subfolders,
        MakeCurrent makeCurrent);

    SubfolderSource& source_;
    std::vector<std::string> items_;
    std::string shownPath_;
};
