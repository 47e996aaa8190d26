// Desktop entries: the Exec line's words and field codes, and files that hold no program.
#include "platform/DesktopEntry.h"
#include "support/TempKorvaHome.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using Words = std::vector<std::string>;

TEST(DesktopEntryTest, FieldCodesTakeTheFiles)
{
    const struct {
        Words exec;
        Words files;
        Words expanded;
    } cases[] = {
        { { "v", "%F" }, { "a", "b" }, { "v", "a", "b" } },
        { { "v", "%f", "%U" }, { "a" }, { "v", "a" } }, // the first code only
        { { "v", "--file=%f" }, { "a", "b" }, { "v", "--file=a" } },
        { { "v", "%i", "%c", "100%%" }, {}, { "v", "100%" } },
        { { "v", "-x" }, { "a" }, { "v", "-x", "a" } }, // no code: the files are appended
        { { "v", "%F" }, {}, { "v" } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::ExpandExec(c.exec, c.files), c.expanded) << c.exec.back();
}

TEST(DesktopEntryTest, ReadsTheMainGroupOnly)
{
    TempKorvaHome home;
    // A program whose path holds a blank, for the quoting of the Exec line.
    const std::string run = home.AddFile("C:/My App/run", FixtureFile().Content("#!/bin/sh\n"));
    ::chmod(run.c_str(), 0755);
    const std::string quoted = "[Desktop Entry]\nType=Application\nExec=\"" + run
        + "\" --a\\sb %u\nIcon=myapp\nPath=/tmp\nTerminal=true\n";
    // "\s" is a blank at the level of the value, before the Exec line is split into words.
    const struct {
        std::string text;
        std::optional<Words> exec;
        const char* icon;
        const char* folder = "";
        bool terminal = false;
    } cases[] = {
        { quoted, Words { run, "--a", "b", "%u" }, "myapp", "/tmp", true },
        { "[Desktop Action New]\nExec=other\n[Desktop Entry]\nName=X\n", std::nullopt, "" },
        { "[Desktop Entry]\r\nType=Application\r\nExec = sh\r\n", Words { "sh" }, "" },
        { "", std::nullopt, "" },
        { "[Desktop Entry]\nType=Application\nExec=\n", std::nullopt, "" },
        // A field code cannot be the program: the file handed over would be started.
        { "[Desktop Entry]\nType=Application\nExec=%f\n", std::nullopt, "" },
        { "[Desktop Entry]\nType=Application\nExec=%F --x\n", std::nullopt, "" },
        // What the desktops refuse: no application, a TryExec or Exec program that is not there.
        { "[Desktop Entry]\nType=Link\nExec=sh\n", std::nullopt, "" },
        { "[Desktop Entry]\nType=Application\nTryExec=no-such-program-here\nExec=sh\n",
            std::nullopt, "" },
        { "[Desktop Entry]\nType=Application\nExec=no-such-program-here\n", std::nullopt, "" },
    };
    int n = 0;
    for (const auto& c : cases) {
        std::string path
            = home.AddFile("C:/" + std::to_string(n++) + ".desktop", FixtureFile().Content(c.text));
        std::optional<platform::DesktopEntry> entry = platform::ReadDesktopEntry(path);
        ASSERT_EQ(entry.has_value(), c.exec.has_value()) << c.text;
        if (entry) {
            EXPECT_EQ(entry->exec, *c.exec) << c.text;
            EXPECT_EQ(entry->icon, c.icon) << c.text;
            EXPECT_EQ(entry->folder, c.folder) << c.text;
            EXPECT_EQ(entry->terminal, c.terminal) << c.text;
        }
    }
    EXPECT_FALSE(platform::ReadDesktopEntry(home.Root() + "/missing.desktop"));
    EXPECT_TRUE(platform::IsDesktopFileName("/a/B.DESKTOP"));
    EXPECT_FALSE(platform::IsDesktopFileName(".desktop"));
}

} // namespace
