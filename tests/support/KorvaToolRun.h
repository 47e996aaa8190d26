#pragma once

// Runs the built korva-tool (in KORVA_PROGRAM_DIR) with arguments and keeps its exit code and
// output, for the tests of its commands.

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

struct ToolRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// The inherited environment with a runtime folder of the test program's own, which keeps Qt's
// note about a missing one off the tool's stderr.
inline QProcessEnvironment ToolEnvironment()
{
    static QTemporaryDir runtime;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_RUNTIME_DIR", runtime.path());
    return environment;
}

// Runs the tool in `environment` (tests point HOME, KORVA_HOME or XDG_RUNTIME_DIR at folders of
// their own), waiting up to a minute; a tool that does not end or crashes fails the test.
inline ToolRun RunTool(
    const QStringList& args, const QProcessEnvironment& environment = ToolEnvironment())
{
    const char* folder = std::getenv("KORVA_PROGRAM_DIR");
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QString::fromUtf8(folder ? folder : ".") + "/korva-tool", args);
    ToolRun run;
    if (!process.waitForFinished(60000)) {
        run.err = process.program().toStdString() + ": " + process.errorString().toStdString();
        ADD_FAILURE() << run.err;
        return run;
    }
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << "korva-tool crashed";
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput().toStdString();
    run.err = process.readAllStandardError().toStdString();
    return run;
}
