#pragma once

// The command table of a pane's command panel: the 22 numbered commands in the order the
// command list shows them, each with its item in the full form ("00/画 像 表 示 １") and in the
// number-only form ("00/"), and the four page buttons that scroll the full form. Items are cp932;
// a chosen item is recognised by its first two characters.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The commands of the panel by number, as the first two characters of an item give them.
enum class Command : int {
    PictureView1 = 0, // display modes 0 .. 7 for the commands 00 .. 07
    PictureView2 = 1,
    PictureView3 = 2,
    PictureView4 = 3,
    TextView1 = 4,
    TextView2 = 5,
    TextView3 = 6,
    TextView4 = 7,
    MakeAllSamples = 8, // samples of every listed file
    DiscardAllSamples = 9, // discard the folder's samples
    SelectAll = 10,
    SelectAllFiles = 11,
    NewFolder = 12,
    Rename = 13,
    ChangeAttributes = 14,
    Redisplay = 15,
    SortByExtension = 16, // sort modes 0 .. 3 for the commands 16 .. 19, then redisplay
    SortByName = 17,
    SortBySize = 18,
    SortByDate = 19,
    ChooseMask = 20, // choice popup 2 with the mask set
    MakeSelectedSamples = 21, // samples of the selected files
};

inline constexpr int kCommandCount = 22;
// The full form adds five blank items "-" after the commands.
inline constexpr int kBlankCommandItems = 5;
inline constexpr int kFullFormItemCount = kCommandCount + kBlankCommandItems;
inline constexpr const char* kBlankCommandItem = "-";

struct CommandEntry {
    Command command = Command::PictureView1;
    std::string fullItem; // cp932: number, "/" and the caption
    std::string numberItem; // number and "/" alone
};

// The 22 commands in list order (command 21 sits at position 9).
const std::vector<CommandEntry>& CommandTable();

// The command of an item: its first two characters as a number 00..21; none for a blank item,
// an item shorter than two characters or one that does not start with two digits, and for
// numbers beyond the table.
std::optional<Command> CommandOfItem(std::string_view item);

// The display mode 0..7 that commands 00..07 choose; none for the other commands.
std::optional<int> DisplayModeOfCommand(Command command);
// The sort mode 0..3 that commands 16..19 choose; none for the other commands.
std::optional<int> SortModeOfCommand(Command command);

// The page buttons of list 307 in order, cp932: "表示方式", "画像作成", "ファイル", "ソ ー ト".
inline constexpr int kCommandPageCount = 4;
const std::array<std::string, kCommandPageCount>& CommandPages();

// The item that page button `page` (0..3) makes the first visible one: 0, 8, 16 or 24; -1 for
// another page.
int CommandPageTop(int page);
