#pragma once

// FileTime: a time of a file as the file system keeps it, to the nanosecond. Its comparisons are
// written out rather than defaulted with <=>: headers that Qt's moc reads include this one, and moc
// cannot read the standard library's <compare>.

#include <cstdint>

namespace platform {

struct FileTime {
    std::int64_t seconds = 0;
    long nanoseconds = 0;

    bool operator==(const FileTime&) const = default;
    bool operator<(const FileTime& other) const
    {
        return seconds != other.seconds ? seconds < other.seconds : nanoseconds < other.nanoseconds;
    }
    bool operator>(const FileTime& other) const { return other < *this; }
    bool operator<=(const FileTime& other) const { return !(other < *this); }
    bool operator>=(const FileTime& other) const { return !(*this < other); }
};

} // namespace platform
