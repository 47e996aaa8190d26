#pragma once

#include "model/FolderTreeModel.h"

// The folder tree's view of the disk: folders found through the DOS file system once, and every
// level below by the native path of its parent's listing.
class DiskSubfolders : public SubfolderSource {
public:
    std::optional<std::string> Find(std::string_view path) override;
    std::vector<Subfolder> Subfolders(std::string_view where) override;
};
