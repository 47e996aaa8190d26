#pragma once

// A parent test that runs one case of this same test program as a child, in an environment of
// its own (another display, a Wayland session), and fails when the child does.

#include <QProcessEnvironment>
#include <QString>

// Runs the case `childCase` of this program with `environment` and waits at most `timeoutMs`;
// fails the calling test unless the child ends normally with that one case passed.
void RunChildCase(const QProcessEnvironment& environment, const QString& childCase, int timeoutMs);
