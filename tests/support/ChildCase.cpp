#include "support/ChildCase.h"

#include <QCoreApplication>
#include <QProcess>
#include <gtest/gtest.h>

ChildCaseOutcome OutcomeOfChildCase(
    const QProcessEnvironment& environment, const QString& childCase, int timeoutMs)
{
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), { "--gtest_filter=" + childCase });
    ChildCaseOutcome outcome;
    outcome.finished = child.waitForFinished(timeoutMs);
    outcome.output = child.readAll();
    if (outcome.finished) {
        outcome.exitedNormally = child.exitStatus() == QProcess::NormalExit;
        outcome.exitCode = child.exitCode();
    }
    return outcome;
}

void RunChildCase(const QProcessEnvironment& environment, const QString& childCase, int timeoutMs)
{
    const ChildCaseOutcome outcome = OutcomeOfChildCase(environment, childCase, timeoutMs);
    const std::string output = outcome.output.toStdString();
    ASSERT_TRUE(outcome.finished) << output;
    EXPECT_TRUE(outcome.exitedNormally) << output;
    EXPECT_EQ(outcome.exitCode, 0) << output;
    EXPECT_TRUE(outcome.output.contains("[  PASSED  ] 1 test")) << output;
}
