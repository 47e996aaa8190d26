#pragma once

// TempKorvaHome: a throw-away KORVA home for one test. It makes a temporary folder, points
// KORVA_HOME, HOME and XDG_DATA_HOME into it, writes a drive table that maps only the letters the
// test asks for (C: always, to <root>/drive_c with its WINDOWS folder), reloads the table, and on
// destruction restores the environment (KORVA_PROGRAM_DIR too), the working folder and the drive
// table and removes the folder.
//
//     TempKorvaHome home;
//     home.AddDrive('D');                                  // D: = <root>/drive_d, type 3
//     home.AddFile("D:/WORK/Long Name.bmp", FixtureFile().Size(1000));
//     home.AddFolder("C:/TAVREN");
//     platform::FindFiles("D:\\WORK\\*.*", 0x10);
//
// Fixture paths are "<letter>:/<native relative path>" with "/" separators and native (UTF-8 or
// raw) names, so that long, mixed-case and odd names can be made exactly.

#include "platform/DosFs.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What a fixture file holds: FixtureFile().Size(5'000'000'000).Modified({2003, 5, 6, 7, 8, 10}).
struct FixtureFile {
    std::uint64_t size = 0; // the file is made sparse, so large sizes cost nothing
    std::string content; // written first; the file is then extended to `size` if larger
    std::optional<platform::DosDateTime> modified; // local time

    FixtureFile& Size(std::uint64_t bytes)
    {
        size = bytes;
        return *this;
    }
    FixtureFile& Content(std::string bytes)
    {
        content = std::move(bytes);
        return *this;
    }
    FixtureFile& Modified(const platform::DosDateTime& when)
    {
        modified = when;
        return *this;
    }
};

class TempKorvaHome {
public:
    TempKorvaHome();
    ~TempKorvaHome();
    TempKorvaHome(const TempKorvaHome&) = delete;
    TempKorvaHome& operator=(const TempKorvaHome&) = delete;

    // The temporary folder (native); KORVA_HOME points here.
    const std::string& Root() const { return root_; }

    // Maps `letter` to a new folder <root>/drive_<letter> (created) and reloads the drive
    // table. Returns the native root.
    std::string AddDrive(char letter, int type = platform::kDriveFixed);

    // Maps `letter` to an existing or missing native folder (a missing one makes a drive that
    // is not ready) and reloads the drive table.
    void MapDrive(char letter, const std::string& nativeRoot, int type = platform::kDriveFixed);

    // Removes a letter from the table and reloads it.
    void UnmapDrive(char letter);

    // Writes drives.ini exactly as given (no table of this fixture's own) and reloads it.
    void WriteDriveTable(const std::string& text);

    // The native path of a fixture path ("D:/WORK/a.txt").
    std::string Native(const std::string& fixturePath) const;

    // Creates a file (and its missing parent folders). Returns its native path.
    std::string AddFile(const std::string& fixturePath, const FixtureFile& file = {});

    // Creates a folder (and its missing parents). Returns its native path.
    std::string AddFolder(const std::string& fixturePath,
        std::optional<platform::DosDateTime> modified = std::nullopt);

    // Creates a symbolic link holding `target` as it is. Returns its native path.
    std::string AddLink(const std::string& fixturePath, const std::string& target);

private:
    struct Saved {
        std::string name;
        std::optional<std::string> value;
    };
    void WriteTable();

    std::string root_;
    std::string savedWorkingFolder_;
    std::vector<Saved> savedEnvironment_;
    std::vector<platform::DriveMapping> drives_;
};
