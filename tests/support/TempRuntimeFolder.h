#pragma once

// TempRuntimeFolder: a private runtime folder for one test. It makes a temporary folder of mode
// 0700, points XDG_RUNTIME_DIR at it (so that the window registry of this process and of the
// programs it starts lives there, apart from every other test and from the user's session), and
// on destruction restores XDG_RUNTIME_DIR and removes the folder.

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

class TempRuntimeFolder {
public:
    TempRuntimeFolder()
    {
        if (const char* old = std::getenv("XDG_RUNTIME_DIR"))
            previous_ = old;
        std::string pattern
            = (std::filesystem::temp_directory_path() / "korva-run-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            path_ = pattern;
        ::setenv("XDG_RUNTIME_DIR", path_.c_str(), 1);
    }
    ~TempRuntimeFolder()
    {
        if (previous_)
            ::setenv("XDG_RUNTIME_DIR", previous_->c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempRuntimeFolder(const TempRuntimeFolder&) = delete;
    TempRuntimeFolder& operator=(const TempRuntimeFolder&) = delete;

    const std::string& Path() const { return path_; }
    // The registry's folder inside it.
    std::string RegistryPath() const { return path_ + "/korva"; }

private:
    std::string path_;
    std::optional<std::string> previous_;
};
