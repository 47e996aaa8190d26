#pragma once

// ExtensionMenu: the popup of programs for one file extension (resource 104, "拡張子別メニュー").
// A double click on a file opens it at the pointer with the entries of the extension's section
// of the settings file; pressing an entry starts it for the file, "実行" starts the file itself.
// Programs dropped from a pane are added, entries are reordered by dragging them within the list
// and edited with a right press; an entry dragged onto a pane's Del button is removed (the pane
// passes 0x0404 on). The window is one for the application, made hidden with the main frame and
// never destroyed before it.
//
// Section: the extension without its dot ("BMP"; the section with the empty name for files
// without one). Keys for entry i: "Program%d", "Title%d", "Param%d", "Dir%d" (stored fields) and
// "Count".

#include "images/FittedFont.h"
#include "launcher/ProgramListDrop.h"
#include "model/KorvaEnvironment.h"
#include "panes/OwnerDrawList.h"
#include "platform/Window.h"

#include <string>
#include <string_view>

class FilePane;
class QPushButton;

inline constexpr int kExtensionMenuResource = 104;
inline constexpr int kExtensionEntryListId = 350;
inline constexpr int kRunFileButtonId = 108;

// Messages of the program lists' windows.
inline constexpr std::uint32_t kEntryListDroppedMessage = 0x040A;
inline constexpr std::uint32_t kDeleteMenuEntryMessage = 0x0404;

// The entry list: program items framed as buttons, dragged as menu entries.
inline constexpr ListStyle kExtensionEntryStyle {
    .drawing = DrawingStyle::ProgramItem,
    .frame = FrameStyle::Bevel,
    .focus = FocusTracking::CaretOnly,
    .drag = DragSourceKind::MenuEntry,
    .cell = { 100, 45 },
};

class ExtensionMenu : public platform::Window {
    Q_OBJECT
public:
    // A hidden popup owned by `owner` (the main frame), painting with and reading the settings
    // of `environment` (not owned; both outlive the menu).
    ExtensionMenu(KorvaEnvironment& environment, QWidget* owner);
    ~ExtensionMenu() override;

    // Gives "実行" the large menu font as it is now (after a font change); the list follows it
    // by itself.
    void FollowFonts();

    // Fills the list from the section of `extension` (with its dot, "" for none), remembers the
    // file, places the window at the pointer (higher up near the bottom of the screen), shows it
    // topmost and enables "実行" for a program.
    void FillMenu(std::string folder, std::string base, std::string extension);

    // Writes the list to the remembered extension's section: the four keys of each entry,
    // "Count", and the keys of entries that no longer exist up to the old count deleted.
    void SaveMenu();

    // The remembered file: folder, base name, extension with its dot, and the whole path.
    const std::string& Folder() const { return folder_; }
    const std::string& Base() const { return base_; }
    const std::string& Extension() const { return extension_; }
    std::string FilePath() const;
    // The settings section of the remembered extension.
    std::string Section() const;

    OwnerDrawList& EntryList() { return *entries_; }
    QPushButton& RunButton() { return *runButton_; }

    // One dropped path on the entry list, by where the drag came from: a program from a pane
    // is appended, a group's program below the last entry too, an entry of this list moves.
    void DropEntry(std::string_view path, const ProgramDrop& drop);

protected:
    platform::MessageResult OnMessage(
        std::uint32_t message, platform::WParam first, platform::LParam second) override;
    void OnPaint(platform::Dc& dc, const platform::Rect& dirty) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void RunCurrentEntry();
    void StartFileItself();
    void EditItem(int index);
    void DeleteCurrentEntry();
    bool RunsAsProgram() const;
    // Gives the button "実行" the large menu font, or where its caption's ink is taller or
    // wider than the button's label room, the largest size of its face whose ink fits.
    void FitRunButtonFont();

    KorvaEnvironment& environment_;
    OwnerDrawList* entries_ = nullptr;
    QPushButton* runButton_ = nullptr;
    FittedFont runFont_;
    std::string folder_;
    std::string base_;
    std::string extension_;
};

// A double click in the pane's file list: opens the menu for the caret entry if it is a file,
// then hides the pane's choice popups and gives the keyboard back to the file list.
void OpenExtensionMenu(FilePane& pane, ExtensionMenu& menu);
