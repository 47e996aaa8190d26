#include "panes/CommandTable.h"

#include "platform/Text.h"

namespace {

struct Source {
    Command command;
    const char* caption; // UTF-8, blanks as the list shows them
};

// The captions keep their blanks exactly: they centre the texts in the buttons. "名　前" and
// "日　付" hold a full-width blank.
constexpr Source kCommands[kCommandCount] = {
    { Command::PictureView1, "画 像 表 示 １" },
    { Command::PictureView2, "画 像 表 示 ２" },
    { Command::PictureView3, "画 像 表 示 ３" },
    { Command::PictureView4, "画 像 表 示 ４" },
    { Command::TextView1, "テキスト表示１" },
    { Command::TextView2, "テキスト表示２" },
    { Command::TextView3, "テキスト表示３" },
    { Command::TextView4, "テキスト表示４" },
    { Command::MakeAllSamples, " 全サンプル作成 " },
    { Command::MakeSelectedSamples, "  サンプル作成  " },
    { Command::DiscardAllSamples, " 全サンプル廃棄 " },
    { Command::SelectAll, "  全  選  択  " },
    { Command::SelectAllFiles, "全ファイル選択" },
    { Command::NewFolder, " フォルダ作成 " },
    { Command::Rename, " 名 前 変 更 " },
    { Command::ChangeAttributes, " 属 性 変 更 " },
    { Command::Redisplay, "  再  表  示  " },
    { Command::SortByExtension, "ソート・拡張子" },
    { Command::SortByName, "ソート・名　前" },
    { Command::SortBySize, "ソート・サイズ" },
    { Command::SortByDate, "ソート・日　付" },
    { Command::ChooseMask, "マ ス ク 指 定" },
};

constexpr const char* kPages[kCommandPageCount]
    = { "表示方式", "画像作成", "ファイル", "ソ ー ト" };

std::string NumberItem(Command command)
{
    const int number = static_cast<int>(command);
    return std::string { static_cast<char>('0' + number / 10), static_cast<char>('0' + number % 10),
        '/' };
}

} // namespace

const std::vector<CommandEntry>& CommandTable()
{
    static const std::vector<CommandEntry> table = [] {
        std::vector<CommandEntry> entries;
        entries.reserve(kCommandCount);
        for (const Source& source : kCommands) {
            std::string number = NumberItem(source.command);
            entries.push_back(
                { source.command, number + platform::Cp932FromUtf8(source.caption), number });
        }
        return entries;
    }();
    return table;
}

std::optional<Command> CommandOfItem(std::string_view item)
{
    if (item.size() < 2 || item[0] < '0' || item[0] > '9' || item[1] < '0' || item[1] > '9')
        return std::nullopt;
    const int number = (item[0] - '0') * 10 + (item[1] - '0');
    if (number >= kCommandCount)
        return std::nullopt;
    return static_cast<Command>(number);
}

std::optional<int> DisplayModeOfCommand(Command command)
{
    const int number = static_cast<int>(command);
    if (number < static_cast<int>(Command::PictureView1)
        || number > static_cast<int>(Command::TextView4))
        return std::nullopt;
    return number - static_cast<int>(Command::PictureView1);
}

std::optional<int> SortModeOfCommand(Command command)
{
    const int number = static_cast<int>(command);
    if (number < static_cast<int>(Command::SortByExtension)
        || number > static_cast<int>(Command::SortByDate))
        return std::nullopt;
    return number - static_cast<int>(Command::SortByExtension);
}

const std::array<std::string, kCommandPageCount>& CommandPages()
{
    static const std::array<std::string, kCommandPageCount> pages = [] {
        std::array<std::string, kCommandPageCount> converted;
        for (int i = 0; i < kCommandPageCount; ++i)
            converted[i] = platform::Cp932FromUtf8(kPages[i]);
        return converted;
    }();
    return pages;
}

int CommandPageTop(int page)
{
    return page >= 0 && page < kCommandPageCount ? page * 8 : -1;
}
