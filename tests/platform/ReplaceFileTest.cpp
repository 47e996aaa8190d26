#include "platform/ReplaceFile.h"

#include "support/FileSizeLimit.h"

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>

using namespace platform;
namespace fs = std::filesystem;

namespace {

std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void Write(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

std::size_t EntriesIn(const std::string& folder)
{
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

class ReplaceFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::string folder = dir.path().toStdString();
    std::string file = folder + "/TAVREN.BMS";
};

TEST_F(ReplaceFileTest, NewAndExistingFilesGetTheContentWithNothingLeftBeside)
{
    EXPECT_EQ(ReplaceFile(file, "first"), ReplaceResult::Replaced);
    EXPECT_EQ(Read(file), "first");
    ::chmod(file.c_str(), 0640);
    EXPECT_EQ(ReplaceFile(file, std::string("second\0with a zero", 18)), ReplaceResult::Replaced);
    EXPECT_EQ(Read(file), std::string("second\0with a zero", 18));
    struct stat st { };
    ::stat(file.c_str(), &st);
    EXPECT_EQ(st.st_mode & 07777, 0640u) << "permission bits carry over";
    EXPECT_EQ(EntriesIn(folder), 1u);
}

TEST_F(ReplaceFileTest, ALinkStaysALinkAndItsTargetChanges)
{
    Write(file, "old");
    std::string link = folder + "/LINK.BMS";
    fs::create_symlink(file, link);
    EXPECT_EQ(ReplaceFile(link, "new"), ReplaceResult::Replaced);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(Read(file), "new");
}

TEST_F(ReplaceFileTest, WhatCannotBeCreatedOrWrittenLeavesTheOldFile)
{
    Write(file, "old");
    fs::create_directory(folder + "/SUB");
    EXPECT_EQ(ReplaceFile(folder + "/MISSING/X.BMP", "x"), ReplaceResult::CannotCreate);
    EXPECT_EQ(ReplaceFile(folder + "/SUB", "x"), ReplaceResult::CannotCreate);
    EXPECT_TRUE(fs::is_directory(folder + "/SUB"));
    EXPECT_EQ(ReplaceFile("", "x"), ReplaceResult::CannotCreate);
    const std::string pipe = folder + "/PIPE";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_EQ(ReplaceFile(pipe, "x"), ReplaceResult::CannotCreate);
    EXPECT_TRUE(fs::is_fifo(pipe)) << "a pipe is never renamed away";
    fs::remove(pipe);

    ReplaceResult result;
    {
        ScopedFileSizeLimit full(1024);
        result = ReplaceFile(file, std::string(8192, 'n'));
    }
    EXPECT_EQ(result, ReplaceResult::WriteFailed);
    EXPECT_EQ(Read(file), "old");
    EXPECT_EQ(EntriesIn(folder), 2u) << "no temporary file is left behind";
}

} // namespace
