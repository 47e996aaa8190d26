#pragma once

#include "model/FolderTreeModel.h"

// The folder tree's view of the disk: subfolders through the DOS file system.
class DiskSubfolders : public SubfolderSource {
public:
    std::vector<std::string> Subfolders(std::string_view folder) override;
    bool HasSubfolder(std::string_view folder) override;
};
