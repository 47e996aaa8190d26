#include "options/Manuals.h"

#include "panes/ChoicePopup.h"
#include "panes/FilePane.h"
#include "platform/ProgramStart.h"
#include "platform/Text.h"
#include "support/PaneFixture.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>

namespace {

using platform::Cp932FromUtf8;

TEST(Manuals, TheCommandLineIsTheViewerInTheWindowsFolderAndTheTopicInTheProgramFolder)
{
    const char* files[] = { "ﾖｳﾄﾍﾞﾂ.txt", "ﾊｼﾞﾒﾆ.txt", "ﾂｰﾙﾊﾞｰ.txt", "ｼﾞｮｳﾌﾞ.txt", "ﾋﾀﾞﾘｶﾞﾜ.txt",
        "ﾐｷﾞｶﾞﾜ.txt", "ｶﾌﾞ.txt", "ﾂﾘｰ.txt", "ﾆﾝｲ.txt" };
    for (int i = 0; i < kManualCount; ++i)
        EXPECT_EQ(ManualFileName(i), Cp932FromUtf8(files[i])) << i;
    // Half-width katakana stay single bytes.
    EXPECT_EQ(ManualFileName(1).size(), 9u);
    EXPECT_EQ(ManualCommandLine(1, "C:\\WINDOWS", "D:\\APP"),
        Cp932FromUtf8("C:\\WINDOWS\\write.exe D:\\APP\\ﾊｼﾞﾒﾆ.txt"));
    EXPECT_EQ(ManualFileName(9), "");
    EXPECT_EQ(ManualCommandLine(-1, "C:\\WINDOWS", "D:\\APP"), "");
}

// What the build writes into the program folder, which the tests' environment names.
TEST(Manuals, EveryTopicIsACp932TextInTheProgramFolderThatNamesItsTopic)
{
    const char* folder = std::getenv("KORVA_PROGRAM_DIR");
    ASSERT_NE(folder, nullptr);
    const std::vector<std::string> topics = ChoiceItems(kChoiceManuals);
    ASSERT_EQ(topics.size(), static_cast<std::size_t>(kManualCount));
    for (int i = 0; i < kManualCount; ++i) {
        const std::string name = platform::Utf8FromCp932(ManualFileName(i));
        std::ifstream in(std::string(folder) + "/" + name, std::ios::binary);
        ASSERT_TRUE(in) << name;
        std::ostringstream read;
        read << in.rdbuf();
        const std::string bytes = read.str();
        EXPECT_GT(bytes.size(), 200u) << name;
        const QString text = platform::FromCp932(bytes);
        EXPECT_FALSE(text.contains(QChar::ReplacementCharacter)) << name;
        EXPECT_EQ(platform::ToCp932(text), bytes) << name;
        // Not UTF-8 left unconverted.
        EXPECT_FALSE(QString::fromUtf8(bytes).contains(platform::FromCp932(topics[i]))) << name;
        const std::string firstLine = bytes.substr(0, bytes.find('\n'));
        EXPECT_NE(firstLine.find(topics[i]), std::string::npos) << name;
    }
}

// A topic is taken from the user's program folder where it has one, else from the program folder.
TEST(Manuals, ATopicIsLookedUpInTheUsersFolderFirst)
{
    TempKorvaHome home;
    home.AddFile("C:/KORVA/" + platform::Utf8FromCp932(ManualFileName(1)));
    home.AddFile("C:/APP/" + platform::Utf8FromCp932(ManualFileName(1)));
    home.AddFile("C:/APP/" + platform::Utf8FromCp932(ManualFileName(2)));
    const std::vector<std::string> folders = { "C:\\KORVA", "C:\\APP" };
    EXPECT_EQ(ManualFolder(1, folders), "C:\\KORVA");
    EXPECT_EQ(ManualFolder(2, folders), "C:\\APP");
    EXPECT_EQ(ManualFolder(3, folders), "C:\\APP") << "missing everywhere: the program folder";
    EXPECT_EQ(ManualFolder(9, folders), "");
    EXPECT_EQ(ManualFolder(1, {}), "");
}

TEST(Manuals, ChoosingATopicStartsOurViewerOnTheFileBesideThePrograms)
{
    PaneFixture f;
    const std::string viewer = f.home.AddFile("C:/KORVA/write");
    ::chmod(viewer.c_str(), 0755);
    f.home.AddFile("C:/KORVA/ﾂﾘｰ.txt");
    FilePane& pane = f.MakePane(1);
    platform::ScopedProgramStartRecorder recorder;
    OpenManual(7, pane);
    OpenManual(9, pane);

    ASSERT_EQ(recorder.Lines().size(), 1u);
    EXPECT_EQ(recorder.Lines()[0], Cp932FromUtf8("C:\\WINDOWS\\write.exe C:\\KORVA\\ﾂﾘｰ.txt"));
    ASSERT_EQ(recorder.Commands().size(), 1u);
    EXPECT_EQ(recorder.Commands()[0].program, viewer);
    EXPECT_EQ(recorder.Commands()[0].arguments,
        std::vector<std::string> { f.home.Native("C:/KORVA/ﾂﾘｰ.txt") });
}

} // namespace
