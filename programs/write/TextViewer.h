#pragma once

// TextViewer: the window of `write`, the small read-only viewer that stands where the old
// platform's text editor stood, for the manual and other plain texts. It shows one file, UTF-8 or
// cp932, in the program's fixed Japanese gothic, and says plainly when the file cannot be shown.

#include <QMainWindow>
#include <QString>

class QPlainTextEdit;

class TextViewer : public QMainWindow {
    Q_OBJECT
public:
    TextViewer();

    // Shows the native file `path`, or a message saying why it cannot be shown (none given,
    // missing, a folder, unreadable). False in the second case.
    bool Open(const QString& path);

    const QString& Message() const { return message_; }

private:
    void ShowMessage(const QString& title, const QString& message);

    QPlainTextEdit* text_ = nullptr;
    QString message_;
};
