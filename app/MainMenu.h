#pragma once

// The main frame's menu (resource 2), its toolbar and its accelerators, as tables of command
// ids. Menu texts are cp932 as the resource holds them: a mnemonic with a kana key is written
// "(", 0x1E, the letter, 0x1F, the kana character, ")", which the menu shows as the letter
// underlined in parentheses.

#include <QString>
#include <string>
#include <string_view>
#include <vector>

// Command ids of the menu, the toolbar and the accelerators.
enum MainCommand : int {
    kCmdDosPrompt = 32768,
    kCmdRestartSystem = 32769,
    kCmdManuals = 32777,
    kCmdColours = 32780,
    kCmdFonts = 32781,
    kCmdProgramGroups = 32782,
    kCmdSampleFolder = 32783,
    kCmdToggleMenuForm = 32784,
    kCmdRedisplay = 32785,
    kCmdScreen1 = 32787,
    kCmdScreen2 = 32788,
    kCmdBothScreens = 32789,
    kCmdNextScreenMode = 32790,
    kCmdAbout = 57664,
    kCmdNextPane = 57680,
    kCmdPreviousPane = 57681,
    kCmdToolbar = 59392,
    kCmdStatusBar = 59393,
};

// One popup of the menu bar: its title and its items, top to bottom.
struct MenuPopup {
    std::string title; // cp932
    std::vector<int> commands;
};

// The popups of the menu bar, left to right.
const std::vector<MenuPopup>& MainMenuPopups();

// The menu text of a command (cp932), empty for the commands that have none (the next screen
// mode, the accelerator-only commands) and for unknown ids.
std::string MenuText(int command);

// A cp932 menu text in the form the menu shows: the 0x1E letter 0x1F kana mnemonic becomes the
// underlined letter ("&T"), a "&" stays a mnemonic mark.
QString MenuLabel(std::string_view cp932);

// The toolbar's buttons in groups, left to right; the groups are set apart by two separators.
const std::vector<std::vector<int>>& ToolbarGroups();

// Toolbar buttons are 50 x 20 pixels and show 24 x 12 images from toolbar bitmap 2.
inline constexpr int kToolbarButtonWidth = 50;
inline constexpr int kToolbarButtonHeight = 20;
