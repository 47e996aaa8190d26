#include "support/TempKorvaHome.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// KORVA_PROGRAM_DIR is not changed here, but tests that point it elsewhere get it back.
const char* const kEnvironment[] = { "KORVA_HOME", "HOME", "XDG_DATA_HOME", "KORVA_PROGRAM_DIR" };

void MakeFolders(const std::string& path)
{
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        ::mkdir(path.substr(0, slash).c_str(), 0777);
        if (slash == std::string::npos)
            break;
    }
}

std::string Parent(const std::string& path)
{
    return path.substr(0, path.rfind('/'));
}

void SetTime(const std::string& path, const platform::DosDateTime& when)
{
    std::tm local {};
    local.tm_year = when.year - 1900;
    local.tm_mon = when.month - 1;
    local.tm_mday = when.day;
    local.tm_hour = when.hour;
    local.tm_min = when.minute;
    local.tm_sec = when.second;
    local.tm_isdst = -1;
    timespec times[2] = { { 0, UTIME_OMIT }, { std::mktime(&local), 0 } };
    ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

// Removes a tree that tests may have made unreadable or read-only on the way.
void RemoveTree(const std::string& path)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0)
        return;
    if (S_ISDIR(st.st_mode)) {
        ::chmod(path.c_str(), 0700);
        if (DIR* dir = ::opendir(path.c_str())) {
            std::vector<std::string> names;
            while (dirent* entry = ::readdir(dir)) {
                std::string name = entry->d_name;
                if (name != "." && name != "..")
                    names.push_back(name);
            }
            ::closedir(dir);
            for (const std::string& name : names)
                RemoveTree(path + "/" + name);
        }
        ::rmdir(path.c_str());
    } else {
        ::unlink(path.c_str());
    }
}

} // namespace

TempKorvaHome::TempKorvaHome()
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/korva-test-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("TempKorvaHome: cannot make a temporary folder");
    char real[PATH_MAX];
    root_ = ::realpath(pattern.c_str(), real) ? real : pattern;

    char cwd[PATH_MAX];
    savedWorkingFolder_ = ::getcwd(cwd, sizeof cwd) ? cwd : "/";
    for (const char* name : kEnvironment) {
        const char* value = std::getenv(name);
        savedEnvironment_.push_back(
            { name, value ? std::optional<std::string>(value) : std::nullopt });
    }
    ::setenv("KORVA_HOME", root_.c_str(), 1);
    ::setenv("HOME", (root_ + "/home").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root_ + "/home/.local/share").c_str(), 1);
    MakeFolders(root_ + "/home/.local/share");
    MakeFolders(root_ + "/drive_c/WINDOWS");
    drives_.push_back({ 'C', platform::kDriveFixed, root_ + "/drive_c" });
    // The process starts inside the fixture, so the current drive is C: and its root.
    ::chdir((root_ + "/drive_c").c_str());
    WriteTable();
}

TempKorvaHome::~TempKorvaHome()
{
    ::chdir(savedWorkingFolder_.c_str());
    for (const Saved& saved : savedEnvironment_) {
        if (saved.value)
            ::setenv(saved.name.c_str(), saved.value->c_str(), 1);
        else
            ::unsetenv(saved.name.c_str());
    }
    platform::ReloadDriveTable();
    RemoveTree(root_);
}

void TempKorvaHome::WriteTable()
{
    std::string text = "[Drives]\nDefaults=0\n";
    for (const platform::DriveMapping& drive : drives_)
        text += std::string(1, drive.letter) + "=" + std::to_string(drive.type) + ","
            + drive.nativeRoot + "\n";
    WriteDriveTable(text);
}

void TempKorvaHome::WriteDriveTable(const std::string& text)
{
    std::ofstream(root_ + "/drives.ini", std::ios::binary | std::ios::trunc) << text;
    platform::ReloadDriveTable();
}

std::string TempKorvaHome::AddDrive(char letter, int type)
{
    std::string root = root_ + "/drive_" + std::string(1, static_cast<char>(std::tolower(letter)));
    MakeFolders(root);
    MapDrive(letter, root, type);
    return root;
}

void TempKorvaHome::MapDrive(char letter, const std::string& nativeRoot, int type)
{
    letter = static_cast<char>(std::toupper(letter));
    std::erase_if(drives_, [&](const platform::DriveMapping& d) { return d.letter == letter; });
    drives_.push_back({ letter, type, nativeRoot });
    WriteTable();
}

void TempKorvaHome::UnmapDrive(char letter)
{
    letter = static_cast<char>(std::toupper(letter));
    std::erase_if(drives_, [&](const platform::DriveMapping& d) { return d.letter == letter; });
    WriteTable();
}

std::string TempKorvaHome::Native(const std::string& fixturePath) const
{
    if (fixturePath.size() < 2 || fixturePath[1] != ':')
        throw std::invalid_argument("TempKorvaHome: fixture path without a drive: " + fixturePath);
    char letter = static_cast<char>(std::toupper(fixturePath[0]));
    for (const platform::DriveMapping& drive : drives_) {
        if (drive.letter == letter) {
            std::string rest = fixturePath.substr(2);
            while (!rest.empty() && rest.back() == '/')
                rest.pop_back();
            if (!rest.empty() && rest.front() != '/')
                rest.insert(rest.begin(), '/');
            return drive.nativeRoot + rest;
        }
    }
    throw std::invalid_argument("TempKorvaHome: drive not in the fixture: " + fixturePath);
}

std::string TempKorvaHome::AddFile(const std::string& fixturePath, const FixtureFile& file)
{
    std::string path = Native(fixturePath);
    MakeFolders(Parent(path));
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0)
        throw std::runtime_error("TempKorvaHome: cannot create " + path);
    std::size_t written = 0;
    while (written < file.content.size()) {
        ssize_t n = ::write(fd, file.content.data() + written, file.content.size() - written);
        if (n <= 0)
            break;
        written += static_cast<std::size_t>(n);
    }
    if (file.size > file.content.size())
        (void)::ftruncate(fd, static_cast<off_t>(file.size));
    ::close(fd);
    if (file.modified)
        SetTime(path, *file.modified);
    return path;
}

std::string TempKorvaHome::AddFolder(
    const std::string& fixturePath, std::optional<platform::DosDateTime> modified)
{
    std::string path = Native(fixturePath);
    MakeFolders(path);
    if (modified)
        SetTime(path, *modified);
    return path;
}

std::string TempKorvaHome::AddLink(const std::string& fixturePath, const std::string& target)
{
    std::string path = Native(fixturePath);
    MakeFolders(Parent(path));
    if (::symlink(target.c_str(), path.c_str()) != 0)
        throw std::runtime_error("TempKorvaHome: cannot link " + path);
    return path;
}
