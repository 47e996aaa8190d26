#include "platform/RegistryChannel.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform::registry {
namespace {

bool FillAddress(const std::string& path, sockaddr_un& address)
{
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.data(), path.size());
    return true;
}

// Waits until `fd` is ready for `events` or the deadline passes.
bool WaitFor(int fd, short events, Deadline deadline)
{
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd entry { fd, events, 0 };
        const int ready = ::poll(&entry, 1, static_cast<int>(left.count()));
        if (ready > 0)
            return true;
        if (ready < 0 && errno != EINTR)
            return false;
    }
}

// Whether a send or receive that gave `result` is to be tried again: it was interrupted, or it
// would have blocked and the socket became ready before the deadline.
bool TryAgain(ssize_t result, int fd, short events, Deadline deadline)
{
    if (result >= 0)
        return false;
    if (errno == EINTR)
        return true;
    return (errno == EAGAIN || errno == EWOULDBLOCK) && WaitFor(fd, events, deadline);
}

bool PeerCredentials(int fd, ucred& credentials)
{
    socklen_t length = sizeof credentials;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0
        && length == sizeof credentials;
}

} // namespace

bool IsPrivateFolder(const std::string& path)
{
    // Opened without following a link, so that the checks are about the folder itself.
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st { };
    const bool trusted = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid()
        && (st.st_mode & 077) == 0;
    ::close(fd);
    return trusted;
}

std::optional<std::string> PrivateFolder(const std::string& path)
{
    if (path.empty() || (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST))
        return std::nullopt;
    if (!IsPrivateFolder(path))
        return std::nullopt;
    return path;
}

int Listen(const std::string& path)
{
    // The socket is bound under a hidden name and renamed to its own once it listens: a walker
    // that found the name before the listener was there would take it for the socket of an
    // ended process and remove it, and the window would never be found.
    const std::size_t slash = path.rfind('/');
    const std::string hidden = path.substr(0, slash + 1) + "." + path.substr(slash + 1);
    sockaddr_un address;
    if (slash == std::string::npos || !FillAddress(hidden, address))
        return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    // Both names carry our pid: a file under either can only be left by an ended process that
    // had the same pid, so it is replaced.
    ::unlink(hidden.c_str());
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
        || ::listen(fd, 16) != 0 || ::rename(hidden.c_str(), path.c_str()) != 0) {
        ::unlink(hidden.c_str());
        CloseDescriptor(fd);
        return -1;
    }
    return fd;
}

int Connect(const std::string& path, pid_t process, bool& stale)
{
    stale = false;
    sockaddr_un address;
    if (!FillAddress(path, address))
        return -1;
    struct stat st { };
    if (::lstat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_uid != ::getuid())
        return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        stale = errno == ECONNREFUSED;
        CloseDescriptor(fd);
        return -1;
    }
    ucred credentials {};
    if (!PeerCredentials(fd, credentials) || credentials.uid != ::getuid()
        || credentials.pid != process) {
        CloseDescriptor(fd);
        return -1;
    }
    return fd;
}

int Accept(int listener)
{
    const int fd = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0)
        return -1;
    ucred credentials {};
    if (!PeerCredentials(fd, credentials) || credentials.uid != ::getuid()) {
        CloseDescriptor(fd);
        return -1;
    }
    return fd;
}

bool WriteAll(int fd, std::string_view bytes, Deadline deadline)
{
    while (!bytes.empty()) {
        const ssize_t written = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (written > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
            continue;
        }
        if (TryAgain(written, fd, POLLOUT, deadline))
            continue;
        return false;
    }
    return true;
}

std::optional<std::string> ReadLine(int fd, std::size_t limit, Deadline deadline)
{
    // Byte by byte, so that nothing after the line end is taken from the socket.
    std::string line;
    while (line.size() <= limit) {
        char c = 0;
        const ssize_t got = ::recv(fd, &c, 1, 0);
        if (got == 1) {
            if (c == '\n')
                return line;
            line.push_back(c);
            continue;
        }
        if (TryAgain(got, fd, POLLIN, deadline))
            continue;
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<std::string> ReadExactly(int fd, std::size_t count, Deadline deadline)
{
    std::string bytes(count, '\0');
    std::size_t done = 0;
    while (done < count) {
        const ssize_t got = ::recv(fd, bytes.data() + done, count - done, 0);
        if (got > 0) {
            done += static_cast<std::size_t>(got);
            continue;
        }
        if (TryAgain(got, fd, POLLIN, deadline))
            continue;
        return std::nullopt;
    }
    return bytes;
}

void CloseDescriptor(int fd)
{
    const int saved = errno;
    ::close(fd);
    errno = saved;
}

} // namespace platform::registry
