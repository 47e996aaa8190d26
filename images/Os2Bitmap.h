#pragma once

// The OS/2 forms of a BMP file, as old programs and today's converters still write them: the
// 12-byte core header (16-bit sides, colour entries of 3 bytes) and the second form with a header
// of 16 to 64 bytes (the fields of the 40-byte header, then OS/2's own, colour entries of 4
// bytes). KORVA reads both by turning them into the 40-byte form of the same picture at load.

#include <cstdint>
#include <vector>

enum class Os2Form {
    None, // the file is in the Windows form (or no BMP at all): nothing to do
    Converted, // `converted` holds the file image in the 40-byte form
    Unreadable, // an OS/2 file whose header or colour table does not fit, or a compression
                // KORVA does not read (OS/2's Huffman and 24-bit run-length forms)
};

// Looks at the file image `file` of `length` bytes (its "BM" already checked) and converts an OS/2
// form into `converted`: the same pixel rows after a 40-byte header and a colour table of 4-byte
// entries, the file header's size and offset to match.
Os2Form ConvertOs2Bitmap(
    const std::uint8_t* file, std::uint64_t length, std::vector<std::uint8_t>& converted);
