#include "panes/CommandTable.h"

#include "platform/Text.h"

namespace {

struct Source {
    int number;
    const char* caption; // UTF-8, blanks as the list shows them
};

// The captions keep their blanks exactly: they centre the texts in the buttons. "名　前" and
// "日　付" hold a full-width blank.
constexpr Source kCommands[kCommandCount] = {
    { 0, "画 像 表 示 １" },
    { 1, "画 像 表 示 ２" },
    { 2, "画 像 表 示 ３" },
    { 3, "画 像 表 示 ４" },
    { 4, "テキスト表示１" },
    { 5, "テキスト表示２" },
    { 6, "テキスト表示３" },
    { 7, "テキスト表示４" },
    { 8, " 全サンプル作成 " },
    { 21, "  サンプル作成  " },
    { 9, " 全サンプル廃棄 " },
    { 10, "  全  選  択  " },
    { 11, "全ファイル選択" },
    { 12, " フォルダ作成 " },
    { 13, " 名 前 変 更 " },
    { 14, " 属 性 変 更 " },
    { 15, "  再  表  示  " },
    { 16, "ソート・拡張子" },
    { 17, "ソート・名　前" },
    { 18, "ソート・サイズ" },
    { 19, "ソート・日　付" },
    { 20, "マ ス ク 指 定" },
};

constexpr const char* kPages[kCommandPageCount]
    = { "表示方式", "画像作成", "ファイル", "ソ ー ト" };

std::string NumberItem(int number)
{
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
            std::string number = NumberItem(source.number);
            entries.push_back(
                { source.number, number + platform::Cp932FromUtf8(source.caption), number });
        }
        return entries;
    }();
    return table;
}

int CommandOfItem(std::string_view item)
{
    if (item.size() < 2 || item[0] < '0' || item[0] > '9' || item[1] < '0' || item[1] > '9')
        return -1;
    const int number = (item[0] - '0') * 10 + (item[1] - '0');
    return number < kCommandCount ? number : -1;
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
