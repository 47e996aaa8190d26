#include "app/MainMenu.h"

#include "platform/Text.h"

#include <map>

namespace {

std::string Text(std::string_view utf8)
{
    return platform::Cp932FromUtf8(utf8);
}

// A mnemonic with a kana key: "(", 0x1E, the letter, 0x1F, the kana, ")".
std::string WithMnemonic(std::string_view utf8, char letter, std::string_view kana)
{
    return Text(utf8) + "(\x1E" + std::string(1, letter) + "\x1F" + Text(kana) + ")";
}

const std::map<int, std::string>& MenuTexts()
{
    static const std::map<int, std::string> texts = [] {
        const auto t = Text;
        const auto mnemonic = WithMnemonic;
        return std::map<int, std::string> {
            { kCmdToolbar, mnemonic("ツールバー", 'T', "ﾊ") },
            { kCmdStatusBar, mnemonic("ステータス バー", 'S', "ｽ") },
            { kCmdToggleMenuForm, t("メニュー変更(&M)") },
            { kCmdRedisplay, t("再表示(&R)") },
            { kCmdScreen1, t("第１画面") },
            { kCmdScreen2, t("第２画面") },
            { kCmdBothScreens, t("両画面") },
            { kCmdDosPrompt, t("MS-DOS") },
            { kCmdRestartSystem, t("WINDOWS再起動") },
            { kCmdColours, t("色指定") },
            { kCmdFonts, t("フォント") },
            { kCmdSampleFolder, t("CDサンプル格納フォルダ") },
            { kCmdAbout, mnemonic("バージョン情報", 'A', "ﾊ") + "..." },
            { kCmdManuals, t("マニュアル") },
            { kCmdProgramGroups, t("登録アプリ") },
        };
    }();
    return texts;
}

} // namespace

const std::vector<MenuPopup>& MainMenuPopups()
{
    static const std::vector<MenuPopup> popups = [] {
        const auto t = Text;
        const auto mnemonic = WithMnemonic;
        return std::vector<MenuPopup> {
            { mnemonic("表示", 'V', "ﾋ"),
                { kCmdToolbar, kCmdStatusBar, kCmdToggleMenuForm, kCmdRedisplay, kCmdScreen1,
                    kCmdScreen2, kCmdBothScreens, kCmdNextScreenMode } },
            { t("ＯＳ(&S)"), { kCmdDosPrompt, kCmdRestartSystem } },
            { t("オプション(&O)"), { kCmdColours, kCmdFonts, kCmdSampleFolder } },
            { mnemonic("ヘルプ", 'H', "ﾍ"), { kCmdAbout, kCmdManuals } },
            { t("登録アプリ(&A)"), { kCmdProgramGroups } },
        };
    }();
    return popups;
}

std::string MenuText(int command)
{
    const auto& texts = MenuTexts();
    const auto found = texts.find(command);
    return found == texts.end() ? std::string() : found->second;
}

QString MenuLabel(std::string_view cp932)
{
    std::string shown;
    for (std::size_t i = 0; i < cp932.size(); ++i) {
        const auto byte = static_cast<unsigned char>(cp932[i]);
        if (platform::IsLeadByte(byte) && i + 1 < cp932.size()) {
            shown += cp932.substr(i, 2);
            ++i;
        } else if (byte == 0x1E && i + 1 < cp932.size()) {
            shown += '&';
            shown += cp932[++i];
        } else if (byte == 0x1F) {
            // The kana key is not shown; skip it (one or two bytes).
            if (i + 1 < cp932.size()) {
                const auto kana = static_cast<unsigned char>(cp932[i + 1]);
                i += platform::IsLeadByte(kana) && i + 2 < cp932.size() ? 2 : 1;
            }
        } else {
            shown += static_cast<char>(byte);
        }
    }
    return platform::FromCp932(shown);
}

const std::vector<std::vector<int>>& ToolbarGroups()
{
    static const std::vector<std::vector<int>> groups = {
        { kCmdRedisplay, kCmdToggleMenuForm, kCmdNextScreenMode },
        { kCmdDosPrompt, kCmdRestartSystem },
        { kCmdColours, kCmdFonts, kCmdSampleFolder },
        { kCmdManuals },
        { kCmdProgramGroups },
    };
    return groups;
}
