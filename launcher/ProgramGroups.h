#pragma once

// ProgramGroups: the window of program groups (resource 120, "登録アプリ"). It shows one group
// at a time as a list of program entries, with the group's number key and name in a label above
// and four buttons: "PG一覧" widens the window to show the list of group names, "<<" and ">>"
// step through the groups, "PG追加" adds one. A double click starts an entry, a file dropped on
// an entry is opened with it, programs dropped below the entries are added; entries are moved
// between groups by dragging them onto a group name, groups are renamed with a right press and
// reordered by dragging their names. The main frame makes it hidden, shows and hides it with
// "登録アプリ" and keeps it beside its pane area.
//
// The window keeps the shown entries and the current group number in step with the files: after
// a reorder or a deletion of groups it shows the group that now holds its number (the moved group
// follows its new number), and after a program is added to the shown group's own file it reloads
// it, so that a later save never writes one group's entries into another group's file.

#include "launcher/GroupFiles.h"
#include "launcher/ProgramListDrop.h"
#include "model/KorvaEnvironment.h"
#include "panes/InfoLabel.h"
#include "panes/OwnerDrawList.h"
#include "platform/Window.h"

#include <QRect>
#include <string>
#include <string_view>

inline constexpr int kProgramGroupsResource = 120;
inline constexpr int kGroupEntryListId = 310;
inline constexpr int kGroupButtonsId = 311;
inline constexpr int kGroupLabelId = 312;
inline constexpr int kGroupListId = 350;

// Messages of the window.
inline constexpr std::uint32_t kDeleteGroupEntryMessage = 0x0403;
inline constexpr std::uint32_t kDeleteGroupMessage = 0x0405;
inline constexpr std::uint32_t kGroupEntriesDroppedMessage = 0x040A;
inline constexpr std::uint32_t kGroupNamesDroppedMessage = 0x040B;

// The buttons, in the order of the button row.
enum class GroupButton { List = 0, Previous = 1, Add = 2, Next = 3 };

inline constexpr ListStyle kGroupListStyle {
    .drawing = DrawingStyle::TextButton,
    .frame = FrameStyle::Bevel,
    .drag = DragSourceKind::LauncherPage,
    .cell = { 150, 0 },
};
inline constexpr ListStyle kGroupButtonStyle {
    .drawing = DrawingStyle::TextButton,
    .frame = FrameStyle::Bevel,
    .cell = { 60, 0 },
};
inline constexpr ListStyle kGroupEntryStyle {
    .drawing = DrawingStyle::ProgramItem,
    .frame = FrameStyle::Bevel,
    .drag = DragSourceKind::GroupEntry,
    .cell = { 120, 45 },
};

class ProgramGroups : public platform::Window {
    Q_OBJECT
public:
    // A hidden window owned by `owner` (the main frame), narrow, showing group 1 once loaded.
    // The group list and the buttons are one menu row high, the entries 45 pixels.
    ProgramGroups(KorvaEnvironment& environment, QWidget* owner);
    ~ProgramGroups() override;

    // Refills the group names from the settings file (one unnamed group when there is none),
    // applies the layout and shows the current group.
    void LoadGroups();
    // Makes group n current: the label shows its key and name, the entry list its file.
    void ShowGroup(int n);
    // Write the names to the settings file and the shown entries to the group's file; a write
    // that fails is told in a message naming the file (SaveGroupNames then gives false).
    bool SaveGroupNames();
    void SaveGroupFile();
    int CurrentGroup() const { return current_; }

    // The screen rectangle of the main frame's pane area, which the window follows: right edge
    // on its right edge, from two menu rows below its top to one above its bottom. Applies the
    // layout at once.
    void FollowPaneArea(QRect screenArea);
    // Takes the menu row height of the large menu font as it is now (after a font change) for
    // the group list and the buttons, and lays the window out again.
    void FollowFonts();
    // Switches between narrow (the group list hidden) and wide.
    void ToggleLayout();
    bool IsWide() const { return wide_; }

    void PressButton(GroupButton button);

    // One dropped path on the entry list and on the group list, by where the drag came from.
    void DropOnEntries(std::string_view path, const ProgramDrop& drop);
    void DropOnGroups(std::string_view path, const ProgramDrop& drop);

    OwnerDrawList& GroupList() { return *groups_; }
    OwnerDrawList& Buttons() { return *buttons_; }
    OwnerDrawList& EntryList() { return *entries_; }
    InfoLabel& Label() { return *label_; }

    // The renames of group files go through this (platform::RenameFile unless a test injects a
    // failing one).
    void SetRenamer(GroupRenames::Renamer renamer) { renamer_ = std::move(renamer); }

protected:
    platform::MessageResult OnMessage(
        std::uint32_t message, platform::WParam first, platform::LParam second) override;
    void OnPaint(platform::Dc& dc, const platform::Rect& dirty) override;

private:
    // Group n's file in the user's program folder, where it is written.
    std::string FileOf(int n) const;
    // Where group n's entries are read: FileOf(n), or the installed program folder's file of n
    // while the user's folder has none.
    std::string SourceOf(int n) const;
    // Before the files of groups first..last are renumbered (renamed in the user's folder): each
    // that is read from the installed folder is copied into the user's, so that it moves with
    // its group. False (and told) when one could not be copied.
    bool AdoptInstalledFiles(int first, int last);
    // After they were: a number among them that is left without a file in the user's folder gets
    // an empty one where the installed folder has one, which belongs to another group now.
    void HideInstalledFiles(int first, int last);
    // Fills the entry list from group n's file (empty without one).
    void LoadEntries(int n);
    // Tells the user that the group names could not be written to the settings file.
    void TellSettingsUnsaved() const;
    void ApplyLayout();
    void OnListNotify(int id, int code);
    void RenameGroup(int index);
    void EditEntryAt(int index);
    void DeleteCurrentEntry();
    void DeleteSelectedGroup();
    // Moves the name and the files of the group at index `from` to index `to`. Returns the
    // number under which the current group now stands, or 0 when a rename or the names' write
    // failed and nothing moved.
    int MoveGroup(int from, int to);
    // False (and told) when group n's file could not take the entry.
    bool AppendToGroup(int n, std::string_view entry);

    KorvaEnvironment& environment_;
    OwnerDrawList* groups_ = nullptr;
    OwnerDrawList* buttons_ = nullptr;
    OwnerDrawList* entries_ = nullptr;
    InfoLabel* label_ = nullptr;
    int current_ = 1;
    bool wide_ = false;
    QRect paneArea_;
    GroupRenames::Renamer renamer_;
};
