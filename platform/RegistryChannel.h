#pragma once

// RegistryChannel: the socket work under the window registry (WindowRegistry.h): the user's
// private registry folder, the listening socket of a published window, and one request and its
// answer over a connection, each read and written against a deadline so that a peer that does
// not answer never holds the caller for long.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace platform::registry {

using Deadline = std::chrono::steady_clock::time_point;

// Whether `path` is a folder (not a link) of this user that group and others cannot enter.
bool IsPrivateFolder(const std::string& path);

// The folder `path`, made with mode 0700 when it is missing, or nothing when it is no private
// folder of this user.
std::optional<std::string> PrivateFolder(const std::string& path);

// A listening socket at `path` (a stale socket file of an ended process under the name is
// replaced). Returns the descriptor (close-on-exec, non-blocking) or -1.
int Listen(const std::string& path);

// Connects to the socket at `path`, which must be a socket file of this user, and checks that
// the listening process is `process` of this user. Returns the descriptor or -1; `stale` is set
// when nobody listens there any more (the file may be removed).
int Connect(const std::string& path, pid_t process, bool& stale);

// The next connection waiting on the listening socket, when it comes from a process of this
// user (non-blocking, close-on-exec); -1 when there is none or it was refused.
int Accept(int listener);

// Writes all of `bytes` before the deadline.
bool WriteAll(int fd, std::string_view bytes, Deadline deadline);
// Reads up to and including the next line end (at most `limit` bytes), before the deadline;
// the line end is not returned.
std::optional<std::string> ReadLine(int fd, std::size_t limit, Deadline deadline);
// Reads exactly `count` bytes before the deadline.
std::optional<std::string> ReadExactly(int fd, std::size_t count, Deadline deadline);

// Closes the descriptor, keeping errno.
void CloseDescriptor(int fd);

} // namespace platform::registry
