#include "support/TempKorvaHome.h"

TempKorvaHome::TempKorvaHome() { }
TempKorvaHome::~TempKorvaHome() { }
std::string TempKorvaHome::AddDrive(char, int)
{
    return {};
}
void TempKorvaHome::MapDrive(char, const std::string&, int) { }
void TempKorvaHome::UnmapDrive(char) { }
void TempKorvaHome::WriteDriveTable(const std::string&) { }
std::string TempKorvaHome::Native(const std::string&) const
{
    return {};
}
std::string TempKorvaHome::AddFile(const std::string&, const FixtureFile&)
{
    return {};
}
std::string TempKorvaHome::AddFolder(const std::string&, std::optional<platform::DosDateTime>)
{
    return {};
}
std::string TempKorvaHome::AddLink(const std::string&, const std::string&)
{
    return {};
}
void TempKorvaHome::WriteTable() { }
