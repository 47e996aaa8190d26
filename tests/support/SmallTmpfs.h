#pragma once

// A real disk that fills up, for a test run as root: a tmpfs of `bytes` mounted on a new folder
// below `parent`, unmounted and removed again at the end; or one mounted read-only, which even
// root cannot write. Mounted() is false (and the test skips, saying why) when the process is not
// root or the mount is refused.

#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

class SmallTmpfs {
public:
    enum class Access { ReadWrite, ReadOnly };

    SmallTmpfs(const std::string& parent, unsigned long bytes, Access access = Access::ReadWrite)
        : folder_(parent + "/tmpfs")
    {
        if (::geteuid() != 0 || ::mkdir(folder_.c_str(), 0755) != 0)
            return;
        const std::string options = "size=" + std::to_string(bytes);
        const unsigned long flags = access == Access::ReadOnly ? MS_RDONLY : 0;
        mounted_ = ::mount("tmpfs", folder_.c_str(), "tmpfs", flags, options.c_str()) == 0;
    }
    ~SmallTmpfs()
    {
        if (mounted_)
            ::umount2(folder_.c_str(), MNT_DETACH);
        ::rmdir(folder_.c_str());
    }
    SmallTmpfs(const SmallTmpfs&) = delete;
    SmallTmpfs& operator=(const SmallTmpfs&) = delete;

    bool Mounted() const { return mounted_; }
    const std::string& Folder() const { return folder_; }
    static const char* SkipReason() { return "needs root to mount a small tmpfs"; }

private:
    std::string folder_;
    bool mounted_ = false;
};
