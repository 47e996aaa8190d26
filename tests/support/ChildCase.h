#pragma once

// A parent test that runs one case of this same test program as a child, in an environment of
// its own (another display, a Wayland session, a variable that lets a case run that only a child
// runs), and reads how the child ended.

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>

// How a child case ended: whether it ended within its time, normally (not by a signal), its exit
// code and what it wrote (standard output and error together).
struct ChildCaseOutcome {
    bool finished = false;
    bool exitedNormally = false;
    int exitCode = -1;
    QByteArray output;
};

// Runs the case `childCase` of this program with `environment` and waits at most `timeoutMs`
// (a child still running then is killed).
ChildCaseOutcome OutcomeOfChildCase(
    const QProcessEnvironment& environment, const QString& childCase, int timeoutMs);

// The same, failing the calling test unless the child ends normally with that one case passed.
void RunChildCase(const QProcessEnvironment& environment, const QString& childCase, int timeoutMs);
