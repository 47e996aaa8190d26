#include "samples/StripPieces.h"

#include "images/CDib.h"
#include "platform/Bitmap.h"
#include "platform/Dc.h"
#include "platform/Dib.h"

#include <algorithm>
#include <cstring>

namespace {

// A copy of `rows` picture rows of the 8-bit uncompressed `strip` starting `top` rows from the
// top of the picture, with the strip's colour table.
bool CopyRows(const CDib& strip, int top, int rows, CDib& piece)
{
    const platform::BitmapInfoHeader& header = *strip.InfoHeader();
    const std::uint64_t stride = platform::DibRowSize(header.biWidth, 8);
    // Rows are stored bottom-up: the range starts this many rows above the start of the block.
    const std::uint64_t firstRow = static_cast<std::uint64_t>(header.biHeight - top - rows);
    if ((firstRow + rows) * stride > strip.PixelBytes()
        || !piece.InitCubePicture(header.biWidth, rows))
        return false;
    std::memcpy(piece.Bits(), strip.Bits() + firstRow * stride, stride * rows);
    const std::uint32_t entries = std::min(strip.ColourTableRoom(), piece.ColourTableRoom());
    std::memcpy(piece.ColourTable(), strip.ColourTable(), entries * sizeof(platform::RgbQuad));
    return piece.BuildPalette();
}

} // namespace

std::vector<std::unique_ptr<platform::Bitmap>> StripPieces(CDib& strip, int bandHeight)
{
    std::vector<std::unique_ptr<platform::Bitmap>> pieces;
    const platform::BitmapInfoHeader* header = strip.InfoHeader();
    if (!header || !strip.Buffer() || bandHeight <= 0 || header->biHeight < bandHeight
        || strip.BitCount() != 8 || header->biCompression != platform::kCompressionNone)
        return pieces;
    const int bands = header->biHeight / bandHeight;
    const int bandsPerPiece = std::max(1, kMaxPieceHeight / bandHeight);
    platform::Dc dc;
    // A strip of whole bands that fits in one bitmap is one piece as it is.
    if (bands <= bandsPerPiece && header->biHeight == bands * bandHeight) {
        if (std::unique_ptr<platform::Bitmap> bitmap = strip.ToDeviceBitmap(dc))
            pieces.push_back(std::move(bitmap));
        return pieces;
    }
    for (int first = 0; first < bands; first += bandsPerPiece) {
        const int count = std::min(bandsPerPiece, bands - first);
        CDib piece;
        std::unique_ptr<platform::Bitmap> bitmap;
        if (CopyRows(strip, first * bandHeight, count * bandHeight, piece))
            bitmap = piece.ToDeviceBitmap(dc);
        if (!bitmap)
            return {};
        pieces.push_back(std::move(bitmap));
    }
    return pieces;
}
