#include "support/ManagedDisplay.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>
#include <QtEndian>

namespace {

// The header of an XWD file (X Window Dump, version 7): 25 fields of 32 bits, big-endian.
enum XwdField {
    kHeaderSize = 0,
    kVersion = 1,
    kWidth = 4,
    kHeight = 5,
    kByteOrder = 7,
    kBitsPerPixel = 11,
    kBytesPerLine = 12,
    kColourCount = 19,
    kFieldCount = 25,
};
constexpr int kXwdColourSize = 12;

// The picture of an XWD file of 32 bits a pixel (what Xvfb keeps for a 24-bit screen).
QImage ReadXwd(const QByteArray& file)
{
    if (file.size() < kFieldCount * 4)
        return {};
    const auto field = [&](int n) { return qFromBigEndian<quint32>(file.constData() + n * 4); };
    if (field(kVersion) != 7 || field(kBitsPerPixel) != 32)
        return {};
    const qint64 width = field(kWidth);
    const qint64 height = field(kHeight);
    const qint64 stride = field(kBytesPerLine);
    const qint64 pixels = qint64(field(kHeaderSize)) + qint64(field(kColourCount)) * kXwdColourSize;
    if (width <= 0 || height <= 0 || stride < width * 4 || pixels + stride * height > file.size())
        return {};
    const bool littleEndian = field(kByteOrder) == 0;
    QImage image(int(width), int(height), QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        const char* row = file.constData() + pixels + stride * y;
        auto* out = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const quint32 value = littleEndian ? qFromLittleEndian<quint32>(row + x * 4)
                                               : qFromBigEndian<quint32>(row + x * 4);
            out[x] = 0xFF000000u | (value & 0xFFFFFFu);
        }
    }
    return image;
}

} // namespace

ManagedDisplay::ManagedDisplay(const QStringList& windowManager, int width, int height)
{
    if (windowManager.isEmpty()
        || QStandardPaths::findExecutable(windowManager.front()).isEmpty()) {
        problem_ = windowManager.value(0) + " is not installed";
        return;
    }
    if (windowManager.front() == "weston") {
        ready_ = StartWeston(width, height) && WaitForWindowManager();
        return;
    }
    if (!StartXvfb(width, height))
        return;
    QProcessEnvironment environment = Environment();
    // No accessibility bus: GTK would have one started that outlives the test.
    environment.insert("NO_AT_BRIDGE", "1");
    // xfwm4 keeps its settings behind a session bus.
    if (windowManager.front() == "xfwm4" && !StartSessionBus(environment))
        return;
    manager_.setProcessEnvironment(environment);
    manager_.setProcessChannelMode(QProcess::MergedChannels);
    manager_.start(windowManager.front(), windowManager.mid(1));
    if (!manager_.waitForStarted(5000)) {
        problem_ = windowManager.front() + " did not start";
        return;
    }
    ready_ = WaitForWindowManager();
}

bool ManagedDisplay::StartXvfb(int width, int height)
{
    const QString xvfb = QStandardPaths::findExecutable("Xvfb");
    if (xvfb.isEmpty()) {
        problem_ = "Xvfb is not installed";
        return false;
    }
    // A display number of its own: Xvfb picks a free one and says which on its output.
    server_.start(xvfb,
        { "-displayfd", "1", "-screen", "0", QString("%1x%2x24").arg(width).arg(height), "-fbdir",
            folder_.path(), "-nolisten", "tcp" });
    if (!server_.waitForStarted(5000)) {
        problem_ = "Xvfb did not start";
        return false;
    }
    QByteArray number;
    while (!number.contains('\n') && server_.waitForReadyRead(10000))
        number += server_.readAllStandardOutput();
    if (number.trimmed().isEmpty()) {
        problem_ = "Xvfb gave no display number";
        return false;
    }
    name_ = ":" + QString::fromLatin1(number.trimmed());
    return true;
}

bool ManagedDisplay::StartSessionBus(QProcessEnvironment& environment)
{
    const QStringList daemons
        = QDir("/usr/lib").entryList({ "*" }, QDir::Dirs | QDir::NoDotAndDotDot);
    QString xfconfd;
    for (const QString& folder : QStringList { "." } + daemons) {
        const QString path = "/usr/lib/" + folder + "/xfce4/xfconf/xfconfd";
        if (QFileInfo(path).isExecutable())
            xfconfd = path;
    }
    if (QStandardPaths::findExecutable("dbus-daemon").isEmpty() || xfconfd.isEmpty()) {
        problem_ = "dbus-daemon or xfconfd is not installed";
        return false;
    }
    // A bus without service folders: it starts no service of its own accord.
    QFile config(folder_.filePath("bus.conf"));
    if (!config.open(QIODevice::WriteOnly))
        return false;
    config.write(("<busconfig><type>session</type><listen>unix:dir=" + folder_.path()
        + "</listen><auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\" "
          "eavesdrop=\"true\"/><allow eavesdrop=\"true\"/><allow own=\"*\"/></policy>"
          "</busconfig>\n")
                     .toUtf8());
    config.close();
    bus_.start(
        "dbus-daemon", { "--config-file=" + config.fileName(), "--nofork", "--print-address=1" });
    QByteArray address;
    while (!address.contains('\n') && bus_.waitForReadyRead(10000))
        address += bus_.readAllStandardOutput();
    if (address.trimmed().isEmpty()) {
        problem_ = "the session bus did not start";
        return false;
    }
    environment.insert("DBUS_SESSION_BUS_ADDRESS", QString::fromLatin1(address.trimmed()));
    settings_.setProcessEnvironment(environment);
    settings_.setProcessChannelMode(QProcess::MergedChannels);
    settings_.start(xfconfd, {});
    if (!settings_.waitForStarted(5000)) {
        problem_ = "xfconfd did not start";
        return false;
    }
    return true;
}

bool ManagedDisplay::StartWeston(int width, int height)
{
    if (QStandardPaths::findExecutable("Xwayland").isEmpty()) {
        problem_ = "Xwayland is not installed";
        return false;
    }
    // The session's sockets go to a runtime folder of its own; weston says which X display its
    // Xwayland listens on.
    waylandSocket_ = "wayland-korva-test";
    QFile::setPermissions(folder_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_RUNTIME_DIR", folder_.path());
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    manager_.setProcessEnvironment(environment);
    manager_.setProcessChannelMode(QProcess::MergedChannels);
    manager_.start("weston",
        { "--backend=headless-backend.so", "--xwayland", "--socket=" + waylandSocket_,
            QString("--width=%1").arg(width), QString("--height=%1").arg(height) });
    if (!manager_.waitForStarted(5000)) {
        problem_ = "weston did not start";
        return false;
    }
    const QByteArray marker = "xserver listening on display ";
    QByteArray log;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 30000) {
        const int at = log.indexOf(marker);
        if (at >= 0 && log.indexOf('\n', at) > at) {
            const int start = at + marker.size();
            name_ = QString::fromLatin1(log.mid(start, log.indexOf('\n', at) - start)).trimmed();
            return true;
        }
        if (!manager_.waitForReadyRead(10000))
            break;
        log += manager_.readAll();
    }
    problem_ = "weston started no Xwayland: " + QString::fromLocal8Bit(log.right(500));
    return false;
}

ManagedDisplay::~ManagedDisplay()
{
    for (QProcess* process : { &manager_, &settings_, &bus_, &server_ }) {
        if (process->state() == QProcess::NotRunning)
            continue;
        process->terminate();
        if (!process->waitForFinished(5000))
            process->kill();
        process->waitForFinished(5000);
    }
}

bool ManagedDisplay::WaitForWindowManager()
{
    // An EWMH manager announces itself with a check window named on the root.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 30000) {
        QProcess query;
        query.setProcessEnvironment(Environment());
        query.start("xprop", { "-root", "_NET_SUPPORTING_WM_CHECK" });
        if (!query.waitForFinished(10000)) {
            problem_ = "xprop did not answer";
            return false;
        }
        if (query.readAllStandardOutput().contains("window id"))
            return true;
        if (manager_.state() == QProcess::NotRunning) {
            problem_ = "the window manager ended: " + QString::fromLocal8Bit(manager_.readAll());
            return false;
        }
        QThread::msleep(50);
    }
    problem_ = "the window manager did not take the screen";
    return false;
}

QProcessEnvironment ManagedDisplay::Environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", name_);
    environment.insert("QT_QPA_PLATFORM", "xcb");
    if (waylandSocket_.isEmpty()) {
        environment.remove("WAYLAND_DISPLAY");
    } else {
        // An absolute path: the programs keep the runtime folder they have.
        environment.insert("WAYLAND_DISPLAY", folder_.filePath(waylandSocket_));
    }
    return environment;
}

QProcessEnvironment ManagedDisplay::WaylandEnvironment() const
{
    QProcessEnvironment environment = Environment();
    environment.insert("QT_QPA_PLATFORM", "wayland");
    environment.remove("DISPLAY");
    return environment;
}

QImage ManagedDisplay::Screenshot() const
{
    QFile file(folder_.filePath("Xvfb_screen0"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return ReadXwd(file.readAll());
}
