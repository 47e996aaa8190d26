#include "model/DriveEntries.h"

#include "platform/DosFs.h"

#include <cctype>
#include <cstdio>

std::vector<std::string> DriveEntries()
{
    std::vector<std::string> entries;
    for (const platform::DriveMapping& drive : platform::DriveTable()) {
        // The table's type is the drive's own: a removable or CD drive without a medium keeps
        // its type and only fails when it is opened.
        char text[16];
        std::snprintf(text, sizeof text, "%01d/%c:", drive.type % 10,
            std::toupper(static_cast<unsigned char>(drive.letter)));
        entries.push_back(text);
    }
    return entries;
}
