// KORVA: the image file manager. The application object does all the work of start-up.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QString::fromUtf8("てっさめあ(Tessmere)Ver2.02"));
    window.resize(640, 480);
    window.show();
    return app.exec();
}
