#include "support/WaylandSession.h"

#include "support/ChildCase.h"
#include "support/ManagedDisplay.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QProcess>
#include <QStringList>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

QStringList& Warnings()
{
    static QStringList warnings;
    return warnings;
}

void RecordWarning(QtMsgType, const QMessageLogContext&, const QString& text)
{
    Warnings().push_back(text);
}

bool QtWaylandPlatformInstalled()
{
    const QString plugins = QLibraryInfo::path(QLibraryInfo::PluginsPath);
    return QFileInfo::exists(plugins + "/platforms/libqwayland-generic.so");
}

} // namespace

void RunOnWayland(const QString& childCase, const QString& variable)
{
    if (!QtWaylandPlatformInstalled())
        GTEST_SKIP() << "Qt's wayland platform (qt6-wayland) is not installed";
    ManagedDisplay session({ "weston" });
    if (!session.Ready())
        GTEST_SKIP() << session.Problem().toStdString();
    QProcessEnvironment environment = session.WaylandEnvironment();
    environment.insert(variable, "1");
    RunChildCase(environment, childCase, 60000);
}

void ShowExposed(QWidget& window)
{
    window.show();
    QElapsedTimer clock;
    clock.start();
    while (
        !(window.windowHandle() && window.windowHandle()->isExposed()) && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

RecordedWarnings::RecordedWarnings()
{
    Warnings().clear();
    previous_ = qInstallMessageHandler(RecordWarning);
}

RecordedWarnings::~RecordedWarnings()
{
    qInstallMessageHandler(previous_);
}

std::string RecordedWarnings::Text() const
{
    return Warnings().join('\n').toStdString();
}

bool RecordedWarnings::Empty() const
{
    return Warnings().isEmpty();
}
