#pragma once

// The command table of a pane's command panel: the 22 numbered commands in the order the
// command list shows them, each with its item in the full form ("00/画 像 表 示 １") and in the
// number-only form ("00/"), and the four page buttons that scroll the full form. Items are cp932;
// a chosen item is recognised by its first two characters.

#include <array>
#include <string>
#include <string_view>
#include <vector>

// Command numbers, as the first two characters of an item give them.
enum CommandNumber : int {
    kCommandPicture1 = 0, // SetDisplayMode 0 .. 7 for the commands 00 .. 07
    kCommandPicture2 = 1,
    kCommandPicture3 = 2,
    kCommandPicture4 = 3,
    kCommandText1 = 4,
    kCommandText2 = 5,
    kCommandText3 = 6,
    kCommandText4 = 7,
    kCommandMakeAll = 8, // samples of every listed file
    kCommandDiscardAll = 9, // discard the folder's samples
    kCommandSelectAll = 10,
    kCommandSelectAllFiles = 11,
    kCommandNewFolder = 12,
    kCommandRename = 13,
    kCommandAttributes = 14,
    kCommandRedisplay = 15,
    kCommandSortExtension = 16, // SortMode 0 .. 3 for the commands 16 .. 19, then redisplay
    kCommandSortName = 17,
    kCommandSortSize = 18,
    kCommandSortDate = 19,
    kCommandMask = 20, // choice popup 2 with the mask set
    kCommandMakeSelected = 21, // samples of the selected files
};

inline constexpr int kCommandCount = 22;
// The full form adds five blank items "-" after the commands.
inline constexpr int kBlankCommandItems = 5;
inline constexpr int kFullFormItemCount = kCommandCount + kBlankCommandItems;
inline constexpr const char* kBlankCommandItem = "-";

struct CommandEntry {
    int number = 0; // 0..21
    std::string fullItem; // cp932: number, "/" and the caption
    std::string numberItem; // number and "/" alone
};

// The 22 commands in list order (command 21 sits at position 9).
const std::vector<CommandEntry>& CommandTable();

// The command of an item: its first two characters as a number 00..21, or -1 for a blank
// item, an item shorter than two characters or one that does not start with two digits, and
// for numbers beyond the table.
int CommandOfItem(std::string_view item);

// The page buttons of list 307 in order, cp932: "表示方式", "画像作成", "ファイル", "ソ ー ト".
inline constexpr int kCommandPageCount = 4;
const std::array<std::string, kCommandPageCount>& CommandPages();

// The item that page button `page` (0..3) makes the first visible one: 0, 8, 16 or 24; -1 for
// another page.
int CommandPageTop(int page);
