// KORVA: the image file manager. The application object does all the work of start-up. The one
// argument KORVA takes is a folder to open in pane 1 (a native path, a file:// URI or a DOS path),
// as the desktop starts a file manager; --help and --version are answered on the terminal.
#include "app/CKorvaApp.h"
#include "app/StartFolder.h"
#include "platform/Font.h"
#include "platform/ReplaceFile.h"
#include "platform/WindowRegistry.h"

#include <QApplication>
#include <cstdio>
#include <string_view>

namespace {

// Answers --help and --version before anything needs a display. False for any other argument.
bool AnsweredOnTheTerminal(int argc, char** argv)
{
    if (argc < 2)
        return false;
    const std::string_view option = argv[1];
    if (option == "--version") {
        std::printf("korva %s\n", KORVA_VERSION);
        return true;
    }
    if (option != "--help" && option != "-h")
        return false;
    std::printf("usage: korva [FOLDER]\n"
                "Opens FOLDER (a native path, a file:// URI or a DOS path such as H:\\PICTURE) in "
                "the first screen,\n"
                "else the current folder.\n"
                "  -h, --help  print this and exit\n"
                "  --version   print the version and exit\n"
                "The settings, the drive table and the program groups are kept in $KORVA_HOME\n"
                "($XDG_DATA_HOME/korva, else ~/.local/share/korva); see korva(1).\n");
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (AnsweredOnTheTerminal(argc, argv))
        return 0;
    platform::IgnoreFileSizeLimitSignal();
    // The font configuration is read while Qt connects to the display.
    platform::StartFontSetUp();
    QApplication qt(argc, argv);
    // The name message boxes without a caption of their own show.
    qt.setApplicationName(QStringLiteral("KORVA"));
    platform::PublishTopLevelWindows();
    // QApplication has taken its own options out of the arguments.
    if (argc > 1 && !UseStartFolder(argv[1]))
        std::fprintf(stderr,
            "korva: %s is no folder on a drive of KORVA; opening the current one\n", argv[1]);
    CKorvaApp app;
    app.InitInstance();
    return qt.exec();
}
