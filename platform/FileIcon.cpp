#include "platform/FileIcon.h"

#include "platform/DesktopEntry.h"
#include "platform/ExeIcon.h"

#include <QBuffer>
#include <QFile>
#include <QIcon>
#include <QImageReader>
#include <QPainter>
#include <fstream>
#include <map>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

constexpr int kIconSize = 32;
// Program files are read whole for their resources; larger ones are not looked into.
constexpr off_t kMaxProgramFile = 64 << 20;

struct CachedIcon {
    timespec modified {};
    off_t size = 0;
    QImage icon;
};

std::map<std::string, CachedIcon>& Cache()
{
    static std::map<std::string, CachedIcon> cache;
    return cache;
}

QImage Fit(QImage image)
{
    if (image.isNull())
        return image;
    image = image.convertToFormat(QImage::Format_ARGB32);
    if (image.size() != QSize(kIconSize, kIconSize))
        image = image.scaled(kIconSize, kIconSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

// The 32 x 32 image of an icon file, else its first.
QImage FromIcoDevice(QIODevice& device)
{
    QImageReader reader(&device, "ico");
    QImage first;
    for (int i = 0; i < std::max(reader.imageCount(), 1); ++i) {
        if (!reader.jumpToImage(i) && i > 0)
            break;
        QImage image = reader.read();
        if (image.isNull())
            break;
        if (image.size() == QSize(kIconSize, kIconSize))
            return image;
        if (first.isNull())
            first = image;
    }
    return first;
}

QImage FromTheme(const QString& name)
{
    static const bool themed = [] {
        if (QIcon::themeName().isEmpty())
            QIcon::setThemeName("hicolor");
        QIcon::setFallbackSearchPaths(QIcon::fallbackSearchPaths() << "/usr/share/pixmaps");
        return true;
    }();
    (void)themed;
    const QIcon icon = QIcon::fromTheme(name);
    if (icon.isNull())
        return {};
    return icon.pixmap(kIconSize, kIconSize).toImage();
}

std::vector<std::uint8_t> ReadHead(const std::string& path, std::size_t length)
{
    std::vector<std::uint8_t> bytes(length);
    std::ifstream in(path, std::ios::binary);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(length));
    bytes.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    return bytes;
}

QImage LoadIcon(const std::string& path, const struct stat& st)
{
    const std::vector<std::uint8_t> head = ReadHead(path, 4);
    if (head.size() == 4 && head[0] == 0 && head[1] == 0 && head[2] == 1 && head[3] == 0) {
        QFile file(QString::fromStdString(path));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return FromIcoDevice(file);
    }
    if (head.size() >= 2 && head[0] == 'M' && head[1] == 'Z') {
        if (st.st_size > kMaxProgramFile)
            return {};
        const std::vector<std::uint8_t> bytes
            = ReadHead(path, static_cast<std::size_t>(st.st_size));
        const std::optional<std::vector<std::uint8_t>> ico = ReadExeIcon(bytes);
        if (!ico)
            return {};
        QByteArray data(
            reinterpret_cast<const char*>(ico->data()), static_cast<qsizetype>(ico->size()));
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        return FromIcoDevice(buffer);
    }
    if (IsDesktopFileName(path)) {
        const std::optional<DesktopEntry> entry = ReadDesktopEntry(path);
        if (!entry || entry->icon.empty())
            return {};
        if (entry->icon.front() == '/')
            return QImage(QString::fromStdString(entry->icon));
        return FromTheme(QString::fromStdString(entry->icon));
    }
    if (::access(path.c_str(), X_OK) == 0)
        return FromTheme(QString::fromStdString(path.substr(path.rfind('/') + 1)));
    return {};
}

} // namespace

QImage FileIcon(const std::string& nativePath)
{
    struct stat st;
    if (::stat(nativePath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        Cache().erase(nativePath);
        return {};
    }
    auto found = Cache().find(nativePath);
    if (found != Cache().end() && found->second.size == st.st_size
        && found->second.modified.tv_sec == st.st_mtim.tv_sec
        && found->second.modified.tv_nsec == st.st_mtim.tv_nsec)
        return found->second.icon;
    CachedIcon entry { st.st_mtim, st.st_size, Fit(LoadIcon(nativePath, st)) };
    Cache()[nativePath] = entry;
    return entry.icon;
}

bool DrawFileIcon(
    Dc& dc, int x, int y, int size, const std::string& nativePath, ColorRef background)
{
    const QImage icon = FileIcon(nativePath);
    if (icon.isNull())
        return false;
    QImage composed(kIconSize, kIconSize, QImage::Format_RGB32);
    composed.fill(QColor(RedValue(background), GreenValue(background), BlueValue(background)));
    {
        QPainter painter(&composed);
        painter.drawImage(0, 0, icon);
    }
    return dc.DrawImage(composed, x, y, size, size, 0, 0, kIconSize, kIconSize);
}

} // namespace platform
