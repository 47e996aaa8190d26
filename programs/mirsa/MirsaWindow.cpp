#include "MirsaWindow.h"

#include "images/PluginSlots.h"
#include "platform/Dib.h"
#include "platform/DosFs.h"
#include "platform/Text.h"
#include "platform/WindowRegistry.h"

#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QScreen>
#include <QTimer>

namespace {

// The picture through the plug-in of its extension, as KORVA decodes it; a null picture when no
// plug-in serves the extension or the plug-in cannot read the file.
QImage ReadWithPlugin(const QString& file, const PluginSlots& plugins)
{
    const std::optional<std::string> dos = platform::DosFromNative(
        QFile::encodeName(QFileInfo(file).absoluteFilePath()).toStdString());
    if (!dos)
        return {};
    const std::size_t dot = platform::FindLastChar(*dos, '.');
    const std::size_t slash = platform::FindLastChar(*dos, '\\');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    const std::optional<int> slot = plugins.FindSlot(dos->substr(dot));
    if (!slot)
        return {};
    const std::unique_ptr<PluginPicture> picture = plugins.Decode(*slot, *dos);
    if (!picture)
        return {};
    return platform::DibToImage(
        picture->Dib().Bits(), picture->Dib().BitmapInfo(), platform::DibColors::Rgb, nullptr);
}

// Reads the picture, through a plug-in first and else through Qt's readers; a null picture and
// the reason when it cannot be read.
std::pair<QImage, QString> ReadPicture(const QString& file, const PluginSlots& plugins)
{
    if (!QFileInfo(file).isFile())
        return { QImage(), QStringLiteral("no such file") };
    if (QImage picture = ReadWithPlugin(file, plugins); !picture.isNull())
        return { std::move(picture), QString() };
    QImageReader reader(file);
    reader.setAutoTransform(true);
    QImage picture = reader.read();
    if (picture.isNull())
        return { QImage(), reader.errorString() };
    return { std::move(picture), QString() };
}

// The largest size of `size`'s proportions that fits the screen's free area.
QSize FittedSize(QSize size)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return size;
    const QSize room = screen->availableSize();
    if (size.width() <= room.width() && size.height() <= room.height())
        return size;
    return size.scaled(room, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

} // namespace

MirsaWindow::MirsaWindow(
    QString file, const PluginSlots& plugins, std::function<void(const QString&)> failed)
    : file_(std::move(file))
    , plugins_(plugins)
    , failed_(std::move(failed))
{
    setWindowTitle(DecodingCaption(file_));
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(160, 120);
}

MirsaWindow::~MirsaWindow()
{
    if (decoder_.joinable())
        decoder_.join();
}

QString MirsaWindow::DecodingCaption(const QString& file)
{
    return file + QStringLiteral("-(0%)");
}

QString MirsaWindow::PictureCaption(const QString& file)
{
    // A "%" in the name would read as a decode in progress: it is shown as a full-width one.
    QString caption = file;
    caption.replace(QLatin1Char('%'), QChar(0xFF05));
    return caption;
}

void MirsaWindow::Open()
{
    decoding_ = true;
    // The window joins this thread before it goes; a queued call to a window that has gone is
    // dropped by Qt.
    decoder_ = std::thread([this, file = file_] {
        auto [picture, reason] = ReadPicture(file, plugins_);
        QMetaObject::invokeMethod(
            this,
            [this, picture = std::move(picture), reason = std::move(reason)]() mutable {
                Show(std::move(picture), reason);
            },
            Qt::QueuedConnection);
    });
}

void MirsaWindow::Show(QImage picture, const QString& reason)
{
    decoding_ = false;
    if (picture.isNull()) {
        if (failed_)
            failed_(reason);
        return;
    }
    picture_ = std::move(picture);
    const QSize size = FittedSize(picture_.size());
    if (size != picture_.size())
        picture_ = picture_.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    resize(size);
    update();
}

void MirsaWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(192, 192, 192));
    if (picture_.isNull())
        return;
    painter.drawImage(0, 0, picture_);
    // The sample maker copies the window once it can find it and its caption holds no "%": both
    // wait until the picture has been drawn (and handed to the screen, after this paint), so that
    // a copy never reads the grey of a window still decoding.
    if (!announced_) {
        announced_ = true;
        QTimer::singleShot(0, this, [this] {
            setWindowTitle(PictureCaption(file_));
            platform::Publish(this);
        });
    }
}

void MirsaWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::WindowTitleChange && !decoding_ && Decoded()
        && windowTitle().contains(QLatin1Char('%')))
        QTimer::singleShot(0, this, [this] { setWindowTitle(PictureCaption(file_)); });
    QWidget::changeEvent(event);
}
