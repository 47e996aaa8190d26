// KORVA: the image file manager. The application object does all the work of start-up; KORVA
// reads nothing from its command line.
#include "app/CKorvaApp.h"
#include "platform/ReplaceFile.h"
#include "platform/WindowRegistry.h"

#include <QApplication>

int main(int argc, char** argv)
{
    platform::IgnoreFileSizeLimitSignal();
    QApplication qt(argc, argv);
    platform::PublishTopLevelWindows();
    CKorvaApp app;
    app.InitInstance();
    return qt.exec();
}
