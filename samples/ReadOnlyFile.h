#pragma once

// A store file open for reading by position, closed when it goes: the strips are read a band or a
// run of bands at a time, never whole.

#include <cstddef>
#include <cstdint>
#include <string>

struct stat;

class ReadOnlyFile {
public:
    // Opens the file at the native path without waiting: a pipe under the name opens at once (and
    // is then no regular file by Status) instead of waiting for a writer that never comes.
    explicit ReadOnlyFile(const std::string& native);
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    // The status of the open file now; false when it is not open.
    bool Status(struct stat& status) const;
    // Exactly `size` bytes from `offset`; false when the file holds fewer or cannot be read.
    bool ReadAt(void* to, std::size_t size, std::uint64_t offset) const;

private:
    int fd_;
};
