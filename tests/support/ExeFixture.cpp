#include "support/ExeFixture.h"

#include <algorithm>

void Put16(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value)
{
    if (bytes.size() < at + 2)
        bytes.resize(at + 2);
    bytes[at] = static_cast<std::uint8_t>(value);
    bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void Put32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value)
{
    Put16(bytes, at, value & 0xFFFF);
    Put16(bytes, at + 2, value >> 16);
}

namespace {

void Append(std::vector<std::uint8_t>& bytes, const std::vector<std::uint8_t>& more)
{
    bytes.insert(bytes.end(), more.begin(), more.end());
}

void Align(std::vector<std::uint8_t>& bytes, std::size_t unit)
{
    bytes.resize((bytes.size() + unit - 1) / unit * unit);
}

// The group icon: images numbered 1, 2, ... in order.
std::vector<std::uint8_t> GroupBytes(const std::vector<IconImageSpec>& images)
{
    std::vector<std::uint8_t> group(6 + 14 * images.size());
    Put16(group, 2, 1);
    Put16(group, 4, static_cast<std::uint32_t>(images.size()));
    for (std::size_t i = 0; i < images.size(); ++i) {
        const std::size_t at = 6 + 14 * i;
        group[at] = static_cast<std::uint8_t>(images[i].size);
        group[at + 1] = static_cast<std::uint8_t>(images[i].size);
        Put16(group, at + 4, 1);
        Put16(group, at + 6, 32);
        Put32(group, at + 8, static_cast<std::uint32_t>(IconImageBytes(images[i]).size()));
        Put16(group, at + 12, static_cast<std::uint32_t>(i + 1));
    }
    return group;
}

std::vector<std::uint8_t> MzHeader(std::uint32_t header)
{
    std::vector<std::uint8_t> bytes(header);
    bytes[0] = 'M';
    bytes[1] = 'Z';
    Put32(bytes, 0x3C, header);
    return bytes;
}

} // namespace

std::vector<std::uint8_t> IconImageBytes(const IconImageSpec& spec)
{
    const int n = spec.size;
    const std::size_t maskRow = static_cast<std::size_t>((n + 31) / 32 * 4);
    std::vector<std::uint8_t> bytes(40);
    Put32(bytes, 0, 40);
    Put32(bytes, 4, static_cast<std::uint32_t>(n));
    Put32(bytes, 8, static_cast<std::uint32_t>(2 * n));
    Put16(bytes, 12, 1);
    Put16(bytes, 14, 32);
    for (int i = 0; i < n * n; ++i)
        Put32(bytes, bytes.size(), spec.argb);
    bytes.resize(bytes.size() + maskRow * static_cast<std::size_t>(n));
    return bytes;
}

// One section ".rsrc" at virtual address 0x1000 holding the tree: root (types 3 and 14), one
// name directory per type, one language directory per name, the data entries, then the data.
ExeFixture MakePe(const std::vector<IconImageSpec>& images)
{
    ExeFixture exe;
    exe.header = 0x40;
    exe.bytes = MzHeader(0x40);
    std::vector<std::uint8_t>& b = exe.bytes;
    Put32(b, 0x40, 0x00004550);
    const std::size_t coff = 0x44;
    Put16(b, coff, 0x14C);
    Put16(b, coff + 2, 1);
    Put16(b, coff + 16, 224);
    const std::size_t optional = coff + 20;
    Put16(b, optional, 0x10B);
    Put32(b, optional + 92, 16);
    const std::size_t section = optional + 224;
    b.resize(section + 40);
    Align(b, 0x200);
    exe.resources = b.size();

    // The tree, with offsets from the section's start.
    const std::size_t icons = images.size();
    std::vector<std::uint8_t> tree;
    auto directory = [&](std::size_t at, std::size_t ids) {
        Put16(tree, at + 14, static_cast<std::uint32_t>(ids));
    };
    const std::size_t root = 0;
    const std::size_t iconNames = 16 + 2 * 8;
    const std::size_t groupNames = iconNames + 16 + icons * 8;
    std::size_t next = groupNames + 16 + 8;
    std::vector<std::size_t> languages;
    for (std::size_t i = 0; i <= icons; ++i) {
        languages.push_back(next);
        next += 16 + 8;
    }
    std::vector<std::size_t> entries;
    for (std::size_t i = 0; i <= icons; ++i) {
        entries.push_back(next);
        next += 16;
    }
    tree.resize(next);
    directory(root, 2);
    Put32(tree, 16, 3);
    Put32(tree, 20, 0x80000000u | static_cast<std::uint32_t>(iconNames));
    Put32(tree, 24, 14);
    Put32(tree, 28, 0x80000000u | static_cast<std::uint32_t>(groupNames));
    directory(iconNames, icons);
    for (std::size_t i = 0; i < icons; ++i) {
        Put32(tree, iconNames + 16 + i * 8, static_cast<std::uint32_t>(i + 1));
        Put32(tree, iconNames + 20 + i * 8, 0x80000000u | static_cast<std::uint32_t>(languages[i]));
    }
    directory(groupNames, 1);
    Put32(tree, groupNames + 16, 1);
    Put32(tree, groupNames + 20, 0x80000000u | static_cast<std::uint32_t>(languages[icons]));
    std::vector<std::vector<std::uint8_t>> data;
    for (const IconImageSpec& spec : images)
        data.push_back(IconImageBytes(spec));
    data.push_back(GroupBytes(images));
    std::size_t offset = tree.size();
    for (std::size_t i = 0; i <= icons; ++i) {
        directory(languages[i], 1);
        Put32(tree, languages[i] + 16, 0x409);
        Put32(tree, languages[i] + 20, static_cast<std::uint32_t>(entries[i]));
        Put32(tree, entries[i], static_cast<std::uint32_t>(0x1000 + offset));
        Put32(tree, entries[i] + 4, static_cast<std::uint32_t>(data[i].size()));
        offset += data[i].size();
    }
    exe.group = exe.resources + offset - data[icons].size();
    for (const auto& d : data)
        Append(tree, d);
    Append(b, tree);
    Put32(b, optional + 96 + 16, 0x1000);
    Put32(b, optional + 96 + 20, static_cast<std::uint32_t>(tree.size()));
    std::copy_n(".rsrc", 5, b.begin() + static_cast<long>(section));
    Put32(b, section + 8, static_cast<std::uint32_t>(tree.size()));
    Put32(b, section + 12, 0x1000);
    Put32(b, section + 16, static_cast<std::uint32_t>(tree.size()));
    Put32(b, section + 20, static_cast<std::uint32_t>(exe.resources));
    return exe;
}

// The resource table right after a 64-byte NE header, in 16-byte units (shift 4): the group
// icon type with one resource, the icon type with one per image, then the data.
ExeFixture MakeNe(const std::vector<IconImageSpec>& images)
{
    ExeFixture exe;
    exe.header = 0x40;
    exe.bytes = MzHeader(0x40);
    std::vector<std::uint8_t>& b = exe.bytes;
    Put16(b, 0x40, 0x454E);
    Put16(b, 0x40 + 0x24, 0x40);
    exe.resources = 0x80;
    std::size_t at = exe.resources;
    Put16(b, at, 4);
    at += 2;
    std::vector<std::vector<std::uint8_t>> data { GroupBytes(images) };
    for (const IconImageSpec& spec : images)
        data.push_back(IconImageBytes(spec));
    std::vector<std::size_t> nameInfos;
    Put16(b, at, 0x800E);
    Put16(b, at + 2, 1);
    at += 8;
    nameInfos.push_back(at);
    Put16(b, at + 6, 0x8001);
    at += 12;
    Put16(b, at, 0x8003);
    Put16(b, at + 2, static_cast<std::uint32_t>(images.size()));
    at += 8;
    for (std::size_t i = 0; i < images.size(); ++i) {
        nameInfos.push_back(at);
        Put16(b, at + 6, 0x8000 | static_cast<std::uint32_t>(i + 1));
        at += 12;
    }
    Put16(b, at, 0);
    b.resize(at + 2);
    for (std::size_t i = 0; i < data.size(); ++i) {
        Align(b, 16);
        if (i == 0)
            exe.group = b.size();
        Put16(b, nameInfos[i], static_cast<std::uint32_t>(b.size() >> 4));
        Put16(b, nameInfos[i] + 2, static_cast<std::uint32_t>((data[i].size() + 15) >> 4));
        Append(b, data[i]);
    }
    Align(b, 16);
    return exe;
}
