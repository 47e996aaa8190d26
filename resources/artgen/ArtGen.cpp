// korva-artgen: turns the pixel-art text files of resources/art/ into the bitmaps and cursors
// that are compiled into the programs.
//
//   korva-artgen ART_DIR OUT_DIR [--sheets SHEET_DIR]
//
// It also writes korva.png, the program's icon for the desktop: the picture of an image file
// from the picture strip, the picture the main window shows as its icon, on a 64 x 64 square.
//
// Bitmaps are written as 16-colour, 4-bit BMP files with the standard 16-colour VGA palette, the
// form the painting code blits from. Cursors are written as 32 x 32 PNG files with alpha whose
// hot spot travels in the text keys "HotSpotX" and "HotSpotY". With --sheets the program also
// writes contact sheets at 4x zoom, to look at the art while drawing it.
//
// This is a build tool: it depends on Qt's image classes only, never on the application.
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The standard 16-colour VGA palette in the order of the old platform's 4-bit bitmaps, and the
// letters that name its entries in the art files: lower case the dark half, upper case the
// bright half, "." the light grey that is the panes' default background.
struct ArtColour {
    char letter;
    std::uint8_t r, g, b;
};

constexpr ArtColour kVga[16] = {
    { 'k', 0x00, 0x00, 0x00 }, // black
    { 'r', 0x80, 0x00, 0x00 }, // dark red
    { 'g', 0x00, 0x80, 0x00 }, // dark green
    { 'y', 0x80, 0x80, 0x00 }, // olive
    { 'b', 0x00, 0x00, 0x80 }, // navy
    { 'm', 0x80, 0x00, 0x80 }, // purple
    { 'c', 0x00, 0x80, 0x80 }, // teal
    { '.', 0xC0, 0xC0, 0xC0 }, // light grey
    { 'd', 0x80, 0x80, 0x80 }, // dark grey
    { 'R', 0xFF, 0x00, 0x00 }, // red
    { 'G', 0x00, 0xFF, 0x00 }, // green
    { 'Y', 0xFF, 0xFF, 0x00 }, // yellow
    { 'B', 0x00, 0x00, 0xFF }, // blue
    { 'M', 0xFF, 0x00, 0xFF }, // magenta
    { 'C', 0x00, 0xFF, 0xFF }, // cyan
    { 'w', 0xFF, 0xFF, 0xFF }, // white
};

int PaletteIndex(char letter)
{
    for (int i = 0; i < 16; ++i) {
        if (kVga[i].letter == letter)
            return i;
    }
    return -1;
}

struct Failure {
    std::string message;
};

[[noreturn]] void Fail(const std::string& file, int line, const std::string& what)
{
    throw Failure { file + ":" + std::to_string(line) + ": " + what };
}

// A 4-bit picture being assembled: one palette index per pixel.
struct IndexImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;

    void Reset(int w, int h, int fill)
    {
        width = w;
        height = h;
        pixels.assign(static_cast<size_t>(w) * h, static_cast<std::uint8_t>(fill));
    }
    std::uint8_t& At(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
    std::uint8_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

struct Cursor {
    int id = 0;
    int hotX = 0;
    int hotY = 0;
    QImage image;
};

std::vector<std::string> ReadLines(const std::string& path)
{
    std::ifstream in(path);
    if (!in)
        throw Failure { path + ": cannot be read" };
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

bool IsBlankOrComment(const std::string& line)
{
    size_t first = line.find_first_not_of(" \t");
    return first == std::string::npos || line[first] == '#';
}

// Reads a bitmap art file:
//
//   canvas WIDTH HEIGHT
//   picture NAME X Y W H
//   <H rows of exactly W palette letters>
//
// Pictures may not overlap and must lie inside the canvas, so a slip of the pen shows up as an
// error here instead of as a damaged neighbour in the program.
IndexImage ReadBitmapArt(const std::string& path)
{
    std::vector<std::string> lines = ReadLines(path);
    IndexImage image;
    std::vector<std::uint8_t> owner; // which picture drew each pixel, for the overlap check
    int pictureCount = 0;
    size_t i = 0;
    while (i < lines.size()) {
        const std::string& line = lines[i];
        int lineNo = static_cast<int>(i) + 1;
        ++i;
        if (IsBlankOrComment(line))
            continue;
        std::istringstream words(line);
        std::string keyword;
        words >> keyword;
        if (keyword == "canvas") {
            int w = 0, h = 0;
            if (!(words >> w >> h) || w <= 0 || h <= 0 || w > 4096 || h > 4096)
                Fail(path, lineNo, "canvas needs a width and a height");
            image.Reset(w, h, PaletteIndex('.'));
            owner.assign(static_cast<size_t>(w) * h, 0);
            continue;
        }
        if (keyword != "picture")
            Fail(path, lineNo, "expected 'canvas' or 'picture', found '" + keyword + "'");
        if (image.width == 0)
            Fail(path, lineNo, "'picture' before 'canvas'");
        std::string name;
        int x = 0, y = 0, w = 0, h = 0;
        if (!(words >> name >> x >> y >> w >> h) || w <= 0 || h <= 0)
            Fail(path, lineNo, "picture needs NAME X Y W H");
        if (x < 0 || y < 0 || x + w > image.width || y + h > image.height)
            Fail(path, lineNo, "picture " + name + " lies outside the canvas");
        ++pictureCount;
        for (int row = 0; row < h; ++row, ++i) {
            if (i >= lines.size())
                Fail(path, static_cast<int>(i), "picture " + name + " has too few rows");
            const std::string& pixels = lines[i];
            if (static_cast<int>(pixels.size()) != w)
                Fail(path, static_cast<int>(i) + 1,
                    "picture " + name + ": row is " + std::to_string(pixels.size())
                        + " wide, expected " + std::to_string(w));
            for (int col = 0; col < w; ++col) {
                int index = PaletteIndex(pixels[col]);
                if (index < 0)
                    Fail(path, static_cast<int>(i) + 1,
                        std::string("unknown colour letter '") + pixels[col] + "'");
                size_t at = static_cast<size_t>(y + row) * image.width + (x + col);
                if (owner[at] != 0)
                    Fail(path, static_cast<int>(i) + 1, "picture " + name + " overlaps another");
                owner[at] = static_cast<std::uint8_t>(pictureCount > 255 ? 255 : pictureCount);
                image.pixels[at] = static_cast<std::uint8_t>(index);
            }
        }
    }
    if (image.width == 0)
        throw Failure { path + ": no canvas" };
    return image;
}

// Reads the cursor art file:
//
//   cursor ID HOTX HOTY
//   <32 rows of 32 letters: "k" black, "w" white, "." transparent>
std::vector<Cursor> ReadCursorArt(const std::string& path)
{
    std::vector<std::string> lines = ReadLines(path);
    std::vector<Cursor> cursors;
    size_t i = 0;
    while (i < lines.size()) {
        const std::string& line = lines[i];
        int lineNo = static_cast<int>(i) + 1;
        ++i;
        if (IsBlankOrComment(line))
            continue;
        std::istringstream words(line);
        std::string keyword;
        Cursor cursor;
        words >> keyword;
        if (keyword != "cursor" || !(words >> cursor.id >> cursor.hotX >> cursor.hotY))
            Fail(path, lineNo, "expected 'cursor ID HOTX HOTY'");
        if (cursor.hotX < 0 || cursor.hotX >= 32 || cursor.hotY < 0 || cursor.hotY >= 32)
            Fail(path, lineNo, "hot spot outside the 32 x 32 cursor");
        cursor.image = QImage(32, 32, QImage::Format_ARGB32);
        for (int row = 0; row < 32; ++row, ++i) {
            if (i >= lines.size() || lines[i].size() != 32)
                Fail(path, static_cast<int>(i) + 1, "cursor rows must be 32 letters wide, 32 rows");
            for (int col = 0; col < 32; ++col) {
                QRgb value = 0;
                switch (lines[i][col]) {
                case 'k':
                    value = qRgba(0, 0, 0, 255);
                    break;
                case 'w':
                    value = qRgba(255, 255, 255, 255);
                    break;
                case '.':
                    value = qRgba(0, 0, 0, 0);
                    break;
                default:
                    Fail(path, static_cast<int>(i) + 1, "cursor letters are k, w and .");
                }
                cursor.image.setPixel(col, row, value);
            }
        }
        if (qAlpha(cursor.image.pixel(cursor.hotX, cursor.hotY)) == 0)
            Fail(path, lineNo, "the hot spot of a cursor must lie on a drawn pixel");
        cursors.push_back(cursor);
    }
    return cursors;
}

void PutLe16(std::vector<std::uint8_t>& out, unsigned value)
{
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

void PutLe32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    PutLe16(out, value & 0xFFFF);
    PutLe16(out, value >> 16);
}

// A bottom-up BI_RGB bitmap at 4 bits per pixel with the full 16-entry palette.
std::vector<std::uint8_t> EncodeBmp4(const IndexImage& image)
{
    const std::uint32_t stride = ((static_cast<std::uint32_t>(image.width) * 4 + 31) / 32) * 4;
    const std::uint32_t imageSize = stride * image.height;
    const std::uint32_t bitsOffset = 14 + 40 + 16 * 4;
    std::vector<std::uint8_t> out;
    out.reserve(bitsOffset + imageSize);
    out.push_back('B');
    out.push_back('M');
    PutLe32(out, bitsOffset + imageSize);
    PutLe32(out, 0);
    PutLe32(out, bitsOffset);
    PutLe32(out, 40);
    PutLe32(out, static_cast<std::uint32_t>(image.width));
    PutLe32(out, static_cast<std::uint32_t>(image.height));
    PutLe16(out, 1);
    PutLe16(out, 4);
    PutLe32(out, 0); // BI_RGB
    PutLe32(out, imageSize);
    PutLe32(out, 0);
    PutLe32(out, 0);
    PutLe32(out, 16);
    PutLe32(out, 0);
    for (const ArtColour& entry : kVga) {
        out.push_back(entry.b);
        out.push_back(entry.g);
        out.push_back(entry.r);
        out.push_back(0);
    }
    for (int y = image.height - 1; y >= 0; --y) {
        std::vector<std::uint8_t> row(stride, 0);
        for (int x = 0; x < image.width; ++x) {
            std::uint8_t index = image.At(x, y);
            row[x / 2] |= (x % 2 == 0) ? static_cast<std::uint8_t>(index << 4) : index;
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(
        reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw Failure { path + ": cannot be written" };
}

QImage ToQImage(const IndexImage& image)
{
    QImage out(image.width, image.height, QImage::Format_RGB32);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const ArtColour& e = kVga[image.At(x, y)];
            out.setPixel(x, y, qRgb(e.r, e.g, e.b));
        }
    }
    return out;
}

void SaveSheet(const QImage& image, const std::string& path)
{
    if (!image.save(QString::fromStdString(path), "PNG"))
        throw Failure { path + ": cannot be written" };
}

QImage Zoom(const QImage& image, int factor)
{
    return image.scaled(image.width() * factor, image.height() * factor, Qt::IgnoreAspectRatio,
        Qt::FastTransformation);
}

// The raised two-ring bevel the lists put around their buttons, for the context sheets.
void RaisedBevel(QImage& image, QRect r)
{
    for (int ring = 0; ring < 2; ++ring) {
        for (int x = r.left(); x < r.right(); ++x) {
            image.setPixel(x, r.top(), qRgb(255, 255, 255));
            image.setPixel(x + 1, r.bottom(), qRgb(0, 0, 0));
        }
        for (int y = r.top(); y < r.bottom(); ++y) {
            image.setPixel(r.left(), y, qRgb(255, 255, 255));
            image.setPixel(r.right(), y + 1, qRgb(0, 0, 0));
        }
        r.adjust(1, 1, -1, -1);
    }
}

// Contact sheets at 4x zoom: the strip in four sections, the toolbar, the cursors, and the
// command and navigation pictures inside the raised buttons they appear on.
void WriteSheets(const IndexImage& strip, const IndexImage& toolbar,
    const std::vector<Cursor>& cursors, const std::string& dir)
{
    QImage all = ToQImage(strip);
    struct Section {
        const char* name;
        int x, w;
    };
    const Section sections[] = {
        { "strip-icons", 0, 120 },
        { "strip-types-a", 180, 180 },
        { "strip-types-b", 360, 180 },
        { "strip-del-drives-arrows", 540, 160 },
        { "strip-commands-tree", 700, 200 },
    };
    SaveSheet(Zoom(all, 2), dir + "/strip-2x.png");
    for (const Section& s : sections)
        SaveSheet(Zoom(all.copy(s.x, 0, s.w, all.height()), 4), dir + "/" + s.name + ".png");
    // The toolbar as the frame shows it: 50 x 20 raised buttons with the image in the middle.
    QImage toolbarImage = ToQImage(toolbar);
    int buttonCount = toolbar.width / 24;
    QImage bar(buttonCount * 50, 20, QImage::Format_RGB32);
    bar.fill(qRgb(0xC0, 0xC0, 0xC0));
    for (int i = 0; i < buttonCount; ++i) {
        RaisedBevel(bar, QRect(i * 50, 0, 49, 19));
        QPainter p(&bar);
        p.drawImage(i * 50 + 13, 4, toolbarImage.copy(24 * i, 0, 24, 12));
    }
    SaveSheet(Zoom(bar, 4), dir + "/toolbar.png");

    // The small icons of each type side by side, smallest to largest, one type per row, so
    // that the four sizes can be compared with each other.
    QImage types(7 + 10 + 12 + 20 + 5 * 4, 6 * 22, QImage::Format_RGB32);
    types.fill(qRgb(0xC0, 0xC0, 0xC0));
    {
        QPainter p(&types);
        for (int k = 1; k <= 6; ++k) {
            int y = (k - 1) * 22 + 1;
            p.drawImage(4, y, all.copy(0, 7 * k, 7, 7));
            p.drawImage(15, y, all.copy(10 + 10 * (k / 4), 10 * (k % 4), 10, 10));
            p.drawImage(29, y, all.copy(30 + 12 * (k / 4), 12 * (k % 4), 12, 12));
            p.drawImage(45, y, all.copy(60 + 20 * (k / 3), 20 * (k % 3), 20, 20));
        }
    }
    SaveSheet(Zoom(types, 4), dir + "/icons-by-type.png");

    // Command buttons in number-only form (25 wide) and navigation buttons, as the lists draw
    // them: picture inside a raised frame on the background colour.
    QImage commands(9 * 25, 3 * 26, QImage::Format_RGB32);
    commands.fill(qRgb(0xC0, 0xC0, 0xC0));
    for (int n = 0; n < 26; ++n) {
        QRect cell((n % 9) * 25, (n / 9) * 26, 25, 26);
        RaisedBevel(commands, cell.adjusted(0, 0, -1, -1));
        QPainter p(&commands);
        p.drawImage(
            cell.left() + 3, cell.top() + 3, all.copy(702 + 18 * (n / 3), 18 * (n % 3), 18, 18));
    }
    SaveSheet(Zoom(commands, 4), dir + "/command-buttons.png");

    // The delete button: 38 x 38, the picture at its top-left, a sunken two-ring edge inside.
    QImage del = all.copy(550, 10, 38, 38);
    for (int ring = 0; ring < 2; ++ring) {
        QRect r(ring, ring, 38 - 2 * ring, 38 - 2 * ring);
        for (int x = r.left(); x < r.right(); ++x) {
            del.setPixel(x, r.top(), qRgb(0, 0, 0));
            del.setPixel(x + 1, r.bottom(), qRgb(255, 255, 255));
        }
        for (int y = r.top(); y < r.bottom(); ++y) {
            del.setPixel(r.left(), y, qRgb(0, 0, 0));
            del.setPixel(r.right(), y + 1, qRgb(255, 255, 255));
        }
    }
    SaveSheet(Zoom(del, 4), dir + "/delete-button.png");

    const int arrowOfDigit[9] = { 8, 7, 6, 4, 0, 1, 2, 3, 5 };
    QImage navigation(9 * 40, 26, QImage::Format_RGB32);
    navigation.fill(qRgb(0xC0, 0xC0, 0xC0));
    for (int digit = 0; digit < 9; ++digit) {
        int i = arrowOfDigit[digit];
        QRect cell(digit * 40, 0, 40, 26);
        RaisedBevel(navigation, cell.adjusted(0, 0, -1, -1));
        QPainter p(&navigation);
        p.drawImage(
            cell.left() + 13, cell.top() + 8, all.copy(640 + 20 * (i / 4), 10 * (i % 4), 13, 10));
    }
    SaveSheet(Zoom(navigation, 4), dir + "/navigation-buttons.png");

    // A folder tree as the tree list lays it out: 18-pixel rows, 20 pixels a level, connector
    // lines at the middle of the parent's picture. Each row: depth, connector digits, picture
    // (0 drive, 1 folder, 2 folder with subfolders, 3 current folder).
    struct TreeRow {
        int depth;
        const char* digits;
        int picture;
    };
    const TreeRow tree[] = {
        { 0, "", 0 },
        { 1, "0", 2 },
        { 2, "00", 1 },
        { 2, "01", 3 },
        { 1, "0", 1 },
        { 1, "1", 2 },
    };
    QImage treeSheet(120, 18 * 6, QImage::Format_RGB32);
    treeSheet.fill(qRgb(0xC0, 0xC0, 0xC0));
    {
        QPainter p(&treeSheet);
        p.setPen(QColor(0, 0, 0));
        for (int row = 0; row < 6; ++row) {
            const TreeRow& t = tree[row];
            int top = row * 18;
            int x = 20 * t.depth;
            if (t.picture == 0)
                p.drawImage(x, top, all.copy(600, 0, 26, 12));
            else if (t.picture == 3)
                p.drawImage(x, top, all.copy(866, 40, 26, 17));
            else
                p.drawImage(x, top, all.copy(866, t.picture == 2 ? 20 : 0, 20, 17));
            for (int j = 0; j < t.depth; ++j) {
                int lx = 10 + 20 * j;
                bool last = t.digits[j] == '1';
                if (j < t.depth - 1) {
                    if (!last)
                        p.drawLine(lx, top, lx, top + 17);
                } else {
                    p.drawLine(lx, top, lx, last ? top + 8 : top + 17);
                    p.drawLine(lx, top + 9, lx + 9, top + 9);
                }
            }
        }
    }
    SaveSheet(Zoom(treeSheet, 4), dir + "/tree.png");

    QImage sheet(static_cast<int>(cursors.size()) * 40, 80, QImage::Format_RGB32);
    sheet.fill(qRgb(0xC0, 0xC0, 0xC0));
    {
        QPainter p(&sheet);
        p.fillRect(0, 40, sheet.width(), 40, QColor(255, 255, 255));
        for (size_t c = 0; c < cursors.size(); ++c) {
            p.drawImage(static_cast<int>(c) * 40 + 4, 4, cursors[c].image);
            p.drawImage(static_cast<int>(c) * 40 + 4, 44, cursors[c].image);
        }
    }
    SaveSheet(Zoom(sheet, 4), dir + "/cursors.png");
}

// The picture of an image file in the strip (60 x 60 at x 360), centred on a transparent 64 x 64
// square, as the icon themes size their pictures.
QImage ProgramIcon(const IndexImage& strip)
{
    constexpr int kIconX = 360;
    constexpr int kPictureSize = 60;
    constexpr int kIconSize = 64;
    QImage icon(kIconSize, kIconSize, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.drawImage((kIconSize - kPictureSize) / 2, (kIconSize - kPictureSize) / 2,
        ToQImage(strip).copy(kIconX, 0, kPictureSize, kPictureSize));
    return icon;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 && !(argc == 5 && std::string(argv[3]) == "--sheets")) {
        std::fprintf(stderr, "usage: korva-artgen ART_DIR OUT_DIR [--sheets SHEET_DIR]\n");
        return 2;
    }
    const std::string artDir = argv[1];
    const std::string outDir = argv[2];
    try {
        IndexImage strip = ReadBitmapArt(artDir + "/bitmap112.txt");
        IndexImage toolbar = ReadBitmapArt(artDir + "/bitmap2.txt");
        std::vector<Cursor> cursors = ReadCursorArt(artDir + "/cursors.txt");
        WriteFile(outDir + "/bitmap112.bmp", EncodeBmp4(strip));
        WriteFile(outDir + "/bitmap2.bmp", EncodeBmp4(toolbar));
        for (Cursor& cursor : cursors) {
            cursor.image.setText("HotSpotX", QString::number(cursor.hotX));
            cursor.image.setText("HotSpotY", QString::number(cursor.hotY));
            std::string path = outDir + "/cursor" + std::to_string(cursor.id) + ".png";
            if (!cursor.image.save(QString::fromStdString(path), "PNG"))
                throw Failure { path + ": cannot be written" };
        }
        const std::string icon = outDir + "/korva.png";
        if (!ProgramIcon(strip).save(QString::fromStdString(icon), "PNG"))
            throw Failure { icon + ": cannot be written" };
        if (argc == 5)
            WriteSheets(strip, toolbar, cursors, argv[4]);
    } catch (const Failure& failure) {
        std::fprintf(stderr, "korva-artgen: %s\n", failure.message.c_str());
        return 1;
    }
    return 0;
}
