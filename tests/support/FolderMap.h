#pragma once

// FolderMap: a folder tree in memory for the folder tree's tests, changeable between calls: each
// folder with its subfolders in no particular order. A folder is found as its own path. It
// counts how often a whole path is looked up and how often a folder is listed, and the folders
// named in `tooLong` come without a place to look into and without subfolders, as a path
// longer than the system takes.

#include "model/FolderTreeModel.h"

#include <map>
#include <set>
#include <string>
#include <vector>

class FolderMap : public SubfolderSource {
public:
    using Folders = std::map<std::string, std::vector<std::string>, std::less<>>;

    explicit FolderMap(Folders map = {})
        : folders(std::move(map))
    {
    }

    // The tree most tests start from: C: with WINDOWS (SYSTEM with SUB2 and SUB1, FONTS), TEMP,
    // ab and A (X), in no particular order.
    static Folders Sample()
    {
        return {
            { "C:", { "WINDOWS", "TEMP", "ab", "A" } },
            { "C:\\A", { "X" } },
            { "C:\\WINDOWS", { "SYSTEM", "FONTS" } },
            { "C:\\WINDOWS\\SYSTEM", { "SUB2", "SUB1" } },
        };
    }

    std::optional<std::string> Find(std::string_view path) override
    {
        ++finds;
        return std::string(path);
    }

    std::vector<Subfolder> Subfolders(std::string_view where) override
    {
        ++listings;
        std::vector<Subfolder> subfolders;
        const auto it = folders.find(where);
        if (it == folders.end())
            return subfolders;
        for (const std::string& name : it->second) {
            const std::string path = std::string(where) + "\\" + name;
            if (tooLong.count(path)) {
                subfolders.push_back({ name, false, std::string() });
                continue;
            }
            const auto below = folders.find(path);
            subfolders.push_back({ name, below != folders.end() && !below->second.empty(), path });
        }
        return subfolders;
    }

    Folders folders;
    std::set<std::string, std::less<>> tooLong;
    int finds = 0;
    int listings = 0;
};
