#pragma once

// Runs korva-tool of the program folder as the developer runs it, with a runtime folder of its
// own (which keeps Qt's note about a missing one off stderr), and gives back what it printed.

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>

struct ToolRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

inline ToolRun RunKorvaTool(const QStringList& args)
{
    static QTemporaryDir runtime;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_RUNTIME_DIR", runtime.path());
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QString::fromLocal8Bit(qgetenv("KORVA_PROGRAM_DIR")) + "/korva-tool", args);
    EXPECT_TRUE(process.waitForFinished(30000)) << process.errorString().toStdString();
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << "korva-tool crashed";
    return { process.exitCode(), process.readAllStandardOutput().toStdString(),
        process.readAllStandardError().toStdString() };
}
