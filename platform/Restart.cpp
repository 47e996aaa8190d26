#include "platform/Restart.h"

#include "platform/ProgramStart.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace platform {
namespace {

void ShowAgain(const QList<QPointer<QWidget>>& windows)
{
    for (const QPointer<QWidget>& window : windows) {
        if (window)
            window->show();
    }
}

} // namespace

unsigned RestartProgram(std::string_view cp932Line)
{
    QList<QPointer<QWidget>> closed;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        // Closing one window may close or delete others; a guarded pointer notices.
        QPointer<QWidget> guarded(window);
        if (!window->close()) {
            ShowAgain(closed);
            return 0;
        }
        closed.append(guarded);
    }
    const unsigned instance = StartProgram(cp932Line);
    if (instance < kFirstInstance) {
        ShowAgain(closed);
        return instance;
    }
    QCoreApplication::quit();
    return instance;
}

} // namespace platform
