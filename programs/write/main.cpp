// write: the read-only text viewer that stands where the old platform's editor stood
// ("C:\WINDOWS\write.exe"); KORVA opens its manual with it. The one argument is the file to show.
#include "TextViewer.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication qt(argc, argv);
    TextViewer viewer;
    viewer.Open(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString());
    viewer.show();
    return qt.exec();
}
