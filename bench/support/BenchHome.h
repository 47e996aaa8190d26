#pragma once

// Shared pieces of the benchmarks: a throw-away KORVA home with drives C: and D:, and the time of
// "ls -l" on a folder, which the folder benchmarks report beside their own.

#include <string>

// A temporary KORVA home under /tmp: C: (with WINDOWS and a program folder KORVA) and D: on folders
// of its own, the drive table reloaded. Everything is removed again at the end.
class BenchHome {
public:
    BenchHome();
    ~BenchHome();
    BenchHome(const BenchHome&) = delete;
    BenchHome& operator=(const BenchHome&) = delete;

    // The native root of drive D:.
    const std::string& DriveD() const { return driveD_; }

private:
    std::string root_;
    std::string driveD_;
};

// Creates `count` files in the native folder: mostly short lower-case names, which keep their
// upper-case form as 8.3 names, and a quarter of long names that need aliases; sizes spread up to
// 5 MB (sparse), modification times spread over 25 years so that the date order has work to do.
void MakeBenchFiles(const std::string& folder, int count);

// Sets the modification time of the `i`th entry of a benchmark folder (spread over 25 years).
void SpreadModificationTime(const std::string& path, int i);

// The median wall time, in seconds, of several runs of "ls -l" on the native folder, output
// thrown away.
double LsLongSeconds(const std::string& folder, int runs = 9);
