// korva's own options, answered on the terminal as other Linux programs answer them: without a
// display, without a window and without touching the KORVA home.
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(KorvaCommandLine, HelpAndVersionAreAnsweredOnTheTerminal)
{
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    environment.remove("QT_QPA_PLATFORM");
    environment.insert("KORVA_HOME", home.path() + "/korva");
    struct Case {
        const char* option;
        const char* start;
    };
    for (const Case& c : { Case { "--help", "usage: korva [FOLDER]\n" }, Case { "-h", "usage: " },
             Case { "--version", "korva 2.02\n" } }) {
        QProcess korva;
        korva.setProcessEnvironment(environment);
        korva.start(environment.value("KORVA_PROGRAM_DIR") + "/korva", { c.option });
        ASSERT_TRUE(korva.waitForFinished(30000)) << c.option;
        EXPECT_EQ(korva.exitStatus(), QProcess::NormalExit) << c.option;
        EXPECT_EQ(korva.exitCode(), 0) << c.option;
        EXPECT_TRUE(korva.readAllStandardOutput().startsWith(c.start)) << c.option;
        EXPECT_EQ(korva.readAllStandardError(), "") << c.option;
    }
    EXPECT_FALSE(QDir(home.path() + "/korva").exists()) << "nothing was made";
}

} // namespace
