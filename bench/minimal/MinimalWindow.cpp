// The measure of StartupBench: a Qt program that shows one empty window and waits.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QWidget window;
    window.resize(1024, 768);
    window.setWindowTitle("minimal");
    window.show();
    return application.exec();
}
