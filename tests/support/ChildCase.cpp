#include "support/ChildCase.h"

#include <QCoreApplication>
#include <QProcess>
#include <gtest/gtest.h>

void RunChildCase(const QProcessEnvironment& environment, const QString& childCase, int timeoutMs)
{
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), { "--gtest_filter=" + childCase });
    ASSERT_TRUE(child.waitForFinished(timeoutMs)) << child.readAll().toStdString();
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}
