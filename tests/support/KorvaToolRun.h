#pragma once

// Runs the built korva-tool (in KORVA_PROGRAM_DIR) with arguments and keeps its exit code and
// output, for the tests of its commands.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <cstdlib>
#include <string>

struct ToolRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

inline ToolRun RunTool(const QStringList& args)
{
    const char* folder = std::getenv("KORVA_PROGRAM_DIR");
    QProcess process;
    process.start(QString::fromUtf8(folder ? folder : ".") + "/korva-tool", args);
    ToolRun run;
    if (!process.waitForFinished(20000)) {
        run.err = process.program().toStdString() + ": " + process.errorString().toStdString();
        return run;
    }
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput().toStdString();
    run.err = process.readAllStandardError().toStdString();
    return run;
}
