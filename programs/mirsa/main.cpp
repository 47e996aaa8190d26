// MIRSA: the picture viewer that the sample maker starts for pictures. One picture file is its
// only argument; the picture shows in the client area of its window, which is published in the
// window registry once the picture is drawn, so that the sample maker can find, move, copy and
// close it. A file that cannot
// be read gets a message box (and a line on stderr) and no window.
#include "MirsaWindow.h"

#include "images/PluginSlots.h"
#include "platform/MessageBox.h"
#include "platform/ModuleFolders.h"
#include "platform/Text.h"
#include "platform/WindowRegistry.h"

#include <QApplication>
#include <QFile>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("MIRSA"));
    const QStringList arguments = app.arguments();
    if (arguments.size() != 2) {
        std::fputs("usage: mirsa PICTURE\n", stderr);
        return 2;
    }
    const QString file = arguments.at(1);
    // The plug-ins of the program folder, which KORVA decodes with too.
    PluginSlots plugins;
    plugins.Load(platform::LookupFolders());
    MirsaWindow window(file, plugins, [&](const QString& reason) {
        platform::Withdraw(&window);
        window.hide();
        const QString message = QStringLiteral("%1 cannot be read: %2.").arg(file, reason);
        std::fprintf(stderr, "mirsa: %s\n", message.toLocal8Bit().constData());
        std::fflush(stderr);
        platform::MessageBox(
            platform::ToCp932(message), "MIRSA", platform::MB_OK | platform::MB_ICONHAND);
        app.exit(1);
    });
    // The window is published once its picture is drawn (MirsaWindow::paintEvent).
    window.show();
    window.Open();
    return app.exec();
}
