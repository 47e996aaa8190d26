#include "model/KorvaEnvironment.h"

#include "platform/Profile.h"

#include <cstdlib>

int KorvaEnvironment::MenuRowHeight() const
{
    return std::abs(FontRecord(FontRole::LargeMenu).height) + 10;
}

std::int16_t KorvaEnvironment::GetProfileInt(
    std::string_view section, std::string_view key, int defaultValue) const
{
    return platform::ReadProfileNumber(ProfilePath(), section, key, defaultValue);
}

std::string KorvaEnvironment::GetProfileString(
    std::string_view section, std::string_view key, std::string_view defaultValue) const
{
    return platform::ReadProfileString(ProfilePath(), section, key, defaultValue);
}

bool KorvaEnvironment::WriteProfileInt(
    std::string_view section, std::string_view key, int value) const
{
    return platform::WriteProfileNumber(ProfilePath(), section, key, value);
}

bool KorvaEnvironment::WriteProfileString(
    std::string_view section, std::string_view key, std::string_view value) const
{
    return platform::WriteProfileString(ProfilePath(), section, key, value);
}

bool KorvaEnvironment::DeleteProfileKey(std::string_view section, std::string_view key) const
{
    return platform::DeleteProfileKey(ProfilePath(), section, key);
}

bool KorvaEnvironment::WriteProfileStrings(const std::vector<ProfileWrite>& writes) const
{
    std::vector<platform::ProfileEntry> entries;
    for (const ProfileWrite& write : writes)
        entries.push_back({ write.section, write.key, write.value });
    return platform::WriteProfileStrings(ProfilePath(), entries);
}
