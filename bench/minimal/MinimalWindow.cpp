// The measures of StartupBench: a Qt program that shows one window and waits. Without an argument
// the window is an empty widget; with one, it is a label that shows the argument (UTF-8) in the
// default font, as a program that shows some text draws it.
#include <QApplication>
#include <QLabel>
#include <QWidget>
#include <memory>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    std::unique_ptr<QWidget> window;
    if (argc > 1) {
        auto label = std::make_unique<QLabel>(QString::fromUtf8(argv[1]));
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        window = std::move(label);
    } else {
        window = std::make_unique<QWidget>();
    }
    window->resize(1024, 768);
    window->setWindowTitle("minimal");
    window->show();
    return application.exec();
}
