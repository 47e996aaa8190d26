// TAVREN: the sample maker that KORVA starts with the handle of a hand-over block. The
// application object does all the work; the command line is its arguments joined by blanks.
#include "maker/CTavrenApp.h"
#include "platform/ReplaceFile.h"
#include "platform/WindowRegistry.h"

#include <QApplication>
#include <string>

int main(int argc, char** argv)
{
    platform::IgnoreFileSizeLimitSignal();
    QApplication qt(argc, argv);
    // The name message boxes without a caption of their own show.
    qt.setApplicationName(QStringLiteral("TAVREN"));
    // KORVA finds the window by its process and watches its caption for "MAKE END".
    platform::PublishTopLevelWindows();
    std::string commandLine;
    for (int i = 1; i < argc; ++i)
        commandLine += (i > 1 ? " " : "") + std::string(argv[i]);
    CTavrenApp app(commandLine);
    app.InitInstance();
    return qt.exec();
}
