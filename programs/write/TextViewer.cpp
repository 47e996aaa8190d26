#include "TextViewer.h"

#include "platform/Font.h"
#include "platform/Text.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QKeySequence>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <string>

namespace {

// Larger files are no manual; the viewer refuses them rather than hold them whole.
constexpr qint64 kLargestFile = 64 * 1024 * 1024;

QString Tr(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace

TextViewer::TextViewer()
{
    text_ = new QPlainTextEdit(this);
    text_->setReadOnly(true);
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    platform::LogFont record;
    record.height = -16;
    text_->setFont(platform::Font(record).QtFont());
    setCentralWidget(text_);

    QMenu* file = menuBar()->addMenu(Tr("ファイル(&F)"));
    QAction* close = file->addAction(Tr("閉じる(&X)"));
    close->setShortcuts({ QKeySequence::Quit, QKeySequence::Close, QKeySequence(Qt::Key_Escape) });
    connect(close, &QAction::triggered, this, &QWidget::close);
    resize(680, 520);
}

bool TextViewer::Open(const QString& path)
{
    if (path.isEmpty()) {
        ShowMessage(Tr("write"), Tr("表示するファイルが指定されていません。"));
        return false;
    }
    const QFileInfo info(path);
    if (!info.exists()) {
        ShowMessage(info.fileName(), Tr("ファイルが見つかりません:\n%1").arg(path));
        return false;
    }
    if (info.isDir()) {
        ShowMessage(info.fileName(), Tr("フォルダは表示できません:\n%1").arg(path));
        return false;
    }
    QFile file(path);
    if (info.size() > kLargestFile || !file.open(QIODevice::ReadOnly)) {
        ShowMessage(info.fileName(), Tr("ファイルを読み込めません:\n%1").arg(path));
        return false;
    }
    const QByteArray bytes = file.readAll();
    text_->setPlainText(platform::DecodeText(std::string_view(bytes.constData(), bytes.size())));
    setWindowTitle(Tr("%1 - write").arg(info.fileName()));
    statusBar()->showMessage(path);
    message_.clear();
    return true;
}

void TextViewer::ShowMessage(const QString& title, const QString& message)
{
    message_ = message;
    text_->setPlainText(message);
    setWindowTitle(Tr("%1 - write").arg(title));
    statusBar()->showMessage(message.section(QLatin1Char('\n'), 0, 0));
}
