#pragma once

// SampleFileNames: the native paths of the sample files of a store folder, found with one
// listing of the folder. Resolving the DOS path of every sample file on its own would read the
// folder again after each file made or deleted (a changed folder is listed anew), so a run over n
// files would cost n listings of n files.

#include <map>
#include <string>
#include <string_view>

class SampleFileNames {
public:
    // Lists the sample files of the DOS folder `storeFolder` (empty: none, and no paths).
    explicit SampleFileNames(std::string_view storeFolder);

    // The native path of the sample file of `base`: the file the folder holds under that 8.3
    // name, or where a new one is made. Empty without a store folder.
    std::string Native(std::string_view base) const;
    // Whether the folder held the sample file of `base` when it was listed.
    bool Exists(std::string_view base) const;

private:
    std::string nativeFolder_;
    std::map<std::string, std::string> existing_; // 8.3 name -> native path
};
