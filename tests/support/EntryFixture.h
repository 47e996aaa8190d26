#pragma once

// Directory-search records for FileEntry tests: the fields a search gives, with defaults of a
// file written on 2003-07-09 at 14:05.

#include "model/FileEntry.h"

#include <cstdint>
#include <string>

inline EntrySource EntryRecord(std::uint8_t attributes, const std::string& name,
    std::uint64_t size = 0, int year = 2003, int month = 7, int day = 9, int hour = 14,
    int minute = 5)
{
    EntrySource source;
    source.attributes = attributes;
    source.name = name;
    source.size = size;
    source.year = year;
    source.month = month;
    source.day = day;
    source.hour = hour;
    source.minute = minute;
    return source;
}
