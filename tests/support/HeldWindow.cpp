#include "support/HeldWindow.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QThread>

HeldChild::HeldChild(const ManagedDisplay& display, const char* variable, const QString& childCase)
{
    QProcessEnvironment environment = display.Environment();
    environment.insert(QString::fromLatin1(variable), "1");
    process_.setProcessEnvironment(environment);
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.start(QCoreApplication::applicationFilePath(), { "--gtest_filter=" + childCase });
}

HeldChild::~HeldChild()
{
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.write("\n");
    if (!process_.waitForFinished(10000)) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

bool HeldChild::WaitUntilSaid(const char* word, int timeoutMs)
{
    const QRegularExpression said(QString::fromLatin1(word) + QStringLiteral(" (\\d+)\n"));
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        const QRegularExpressionMatch match = said.match(QString::fromLatin1(output_));
        if (match.hasMatch()) {
            window_ = match.captured(1).toULong();
            return true;
        }
        if (process_.state() == QProcess::NotRunning)
            return false;
        process_.waitForReadyRead(100);
        output_ += process_.readAll();
    }
    return false;
}

ChildCaseOutcome HeldChild::Finish(int timeoutMs)
{
    process_.write("\n");
    ChildCaseOutcome outcome;
    outcome.finished = process_.waitForFinished(timeoutMs);
    output_ += process_.readAll();
    outcome.output = output_;
    if (outcome.finished) {
        outcome.exitedNormally = process_.exitStatus() == QProcess::NormalExit;
        outcome.exitCode = process_.exitCode();
    }
    return outcome;
}

QRect ClientAreaOf(const ManagedDisplay& display, unsigned long window)
{
    QProcess info;
    info.setProcessEnvironment(display.Environment());
    info.start("xwininfo", { "-id", QString::number(window) });
    if (!info.waitForFinished(5000))
        return {};
    const QString text = QString::fromLocal8Bit(info.readAllStandardOutput());
    if (!text.contains("IsViewable"))
        return {};
    const auto field = [&](const char* name) {
        const QRegularExpression pattern(QString::fromLatin1(name) + ":\\s+(-?\\d+)");
        return pattern.match(text).captured(1).toInt();
    };
    return QRect(field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"),
        field("Height"));
}

int CountColour(const QImage& screen, QRect area, QRgb colour)
{
    int count = 0;
    area &= screen.rect();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            count += (screen.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
    }
    return count;
}

qint64 MillisecondsUntilScreenShows(const ManagedDisplay& display,
    const std::function<bool(const QImage& screen)>& painted, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    do {
        const QImage screen = display.Screenshot();
        if (!screen.isNull() && painted(screen))
            return clock.elapsed();
        QThread::msleep(10);
    } while (clock.elapsed() < timeoutMs);
    return -1;
}
