#pragma once

// Acting as another user in a test: the user that stands for somebody else, and AsOtherUser,
// which lets a test that needs permissions to hold see them even when it runs as root.

#include "support/TempKorvaHome.h"

#include <fcntl.h>
#include <string>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

// The user that stands for somebody else when a test runs as root (nobody).
inline constexpr uid_t kOtherUser = 65534;

// Permissions do not stop root: a test that needs them then acts as another user through the
// file-system user id of this thread, with the fixture's own root opened to that user (the
// folders above it are never changed).
class AsOtherUser {
public:
    explicit AsOtherUser(const TempKorvaHome& home)
    {
        if (::geteuid() != 0)
            return;
        ::chmod(home.Root().c_str(), 0755);
        ::setfsuid(kOtherUser);
        active_ = true;
        if (!ProbeOpens(home.Root())) {
            ::setfsuid(0);
            active_ = false;
            usable_ = false;
        }
    }
    ~AsOtherUser()
    {
        if (active_)
            ::setfsuid(0);
    }
    AsOtherUser(const AsOtherUser&) = delete;
    AsOtherUser& operator=(const AsOtherUser&) = delete;

    bool Usable() const { return usable_; }

private:
    static bool ProbeOpens(const std::string& folder)
    {
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
        if (fd >= 0)
            ::close(fd);
        return fd >= 0;
    }
    bool active_ = false;
    bool usable_ = true;
};
