#include "BenchHome.h"

#include "platform/DosFs.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

BenchHome::BenchHome()
{
    char pattern[] = "/tmp/korva-bench-XXXXXX";
    root_ = mkdtemp(pattern);
    driveD_ = root_ + "/drive_d";
    fs::create_directories(driveD_);
    fs::create_directories(root_ + "/drive_c/WINDOWS");
    fs::create_directories(root_ + "/drive_c/KORVA");
    setenv("KORVA_HOME", root_.c_str(), 1);
    setenv("KORVA_PROGRAM_DIR", (root_ + "/drive_c/KORVA").c_str(), 1);
    if (std::FILE* table = std::fopen((root_ + "/drives.ini").c_str(), "w")) {
        std::fprintf(table, "[Drives]\nDefaults=0\nC=3,%s/drive_c\nD=3,%s\n", root_.c_str(),
            driveD_.c_str());
        std::fclose(table);
    }
    platform::ReloadDriveTable();
}

BenchHome::~BenchHome()
{
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

void SpreadModificationTime(const std::string& path, int i)
{
    struct timespec times[2];
    times[0].tv_sec = times[1].tv_sec = 820454400 + static_cast<time_t>(i) * 39119;
    times[0].tv_nsec = times[1].tv_nsec = 0;
    utimensat(AT_FDCWD, path.c_str(), times, 0);
}

void MakeBenchFiles(const std::string& folder, int count)
{
    fs::create_directories(folder);
    const char* extensions[] = { "jpg", "bmp", "avi", "gif", "txt", "zip", "exe", "" };
    for (int i = 0; i < count; ++i) {
        char name[64];
        const char* extension = extensions[i % 8];
        if (i % 4 == 3)
            std::snprintf(name, sizeof name, "Holiday picture %05d.jpeg", i);
        else
            std::snprintf(name, sizeof name, "f%07d%s%s", i, *extension ? "." : "", extension);
        const std::string path = folder + "/" + name;
        const int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
        if (fd >= 0) {
            if (ftruncate(fd, static_cast<off_t>((i * 7919) % 5000000)) != 0)
                std::perror("ftruncate");
            close(fd);
        }
        SpreadModificationTime(path, i);
    }
}

namespace {

double TimeLsLong(const std::string& folder)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::string lsArg = "-l";
    std::string folderArg = folder;
    char* argv[] = { const_cast<char*>("ls"), lsArg.data(), folderArg.data(), nullptr };
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    int status = 0;
    if (posix_spawnp(&pid, "ls", &actions, nullptr, argv, environ) == 0)
        waitpid(pid, &status, 0);
    const auto end = std::chrono::steady_clock::now();
    posix_spawn_file_actions_destroy(&actions);
    return std::chrono::duration<double>(end - start).count();
}

} // namespace

double LsLongSeconds(const std::string& folder, int runs)
{
    std::vector<double> times;
    for (int i = 0; i < std::max(runs, 1); ++i)
        times.push_back(TimeLsLong(folder));
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}
