// KORVA: the image file manager. The application object does all the work of start-up. The one
// argument KORVA takes is a folder to open in pane 1 (a native or a DOS path), as the desktop
// starts a file manager.
#include "app/CKorvaApp.h"
#include "app/StartFolder.h"
#include "platform/ReplaceFile.h"
#include "platform/WindowRegistry.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    platform::IgnoreFileSizeLimitSignal();
    QApplication qt(argc, argv);
    platform::PublishTopLevelWindows();
    // QApplication has taken its own options out of the arguments.
    if (argc > 1 && !UseStartFolder(argv[1]))
        std::fprintf(stderr,
            "korva: %s is no folder on a drive of KORVA; opening the current one\n", argv[1]);
    CKorvaApp app;
    app.InitInstance();
    return qt.exec();
}
