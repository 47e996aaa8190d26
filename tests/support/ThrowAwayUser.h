#pragma once

// A user of its own for one test, made with useradd and removed again; only root can, so a test
// skips when Made() is false. Run() does work as that user in a child process: another user who
// plants files where ours go, or an ordinary user who lacks root's rights.

#include <cstdlib>
#include <functional>
#include <grp.h>
#include <pwd.h>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

class ThrowAwayUser {
public:
    ThrowAwayUser()
    {
        if (::geteuid() != 0)
            return;
        const std::string add = "useradd --system --no-create-home --shell /usr/sbin/nologin "
            + name_ + " >/dev/null 2>&1";
        if (std::system(add.c_str()) != 0)
            return;
        made_ = true;
        if (passwd* entry = ::getpwnam(name_.c_str())) {
            uid_ = entry->pw_uid;
            gid_ = entry->pw_gid;
        }
    }
    ~ThrowAwayUser()
    {
        if (made_)
            (void)std::system(("userdel " + name_ + " >/dev/null 2>&1").c_str());
    }
    ThrowAwayUser(const ThrowAwayUser&) = delete;
    ThrowAwayUser& operator=(const ThrowAwayUser&) = delete;

    bool Made() const { return made_ && uid_ != 0; }
    uid_t Uid() const { return uid_; }
    gid_t Gid() const { return gid_; }
    static const char* SkipReason() { return "only root can make a throw-away user"; }

    // Runs `work` as this user in a child process (no other groups). True when it returned true.
    bool Run(const std::function<bool()>& work) const
    {
        const pid_t child = ::fork();
        if (child == 0) {
            if (::setgroups(0, nullptr) != 0 || ::setgid(gid_) != 0 || ::setuid(uid_) != 0)
                ::_exit(2);
            ::_exit(work() ? 0 : 1);
        }
        int status = 0;
        return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status)
            && WEXITSTATUS(status) == 0;
    }

private:
    // The process id keeps parallel tests apart; a name of more than 32 bytes is refused.
    std::string name_ = "korvatmp" + std::to_string(::getpid());
    bool made_ = false;
    uid_t uid_ = 0;
    gid_t gid_ = 0;
};
