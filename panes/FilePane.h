#pragma once

// FilePane: the window at the right of one screen row. It shows one folder in its file list and
// carries the controls that work on that folder around it: the command panel (command list and
// page buttons), the information bar with the drive usage and the folder, the drive list, the
// navigation buttons, the delete button and two choice popups. The frame creates two panes,
// numbers them 1 and 2 and connects each to the folder tree of its screen row through the
// folder follower. What the pane does not carry out itself it hands to its host (PaneHost).
//
// Every change of the folder goes through ChangeFolder (panes/ChangeFolder.h).

#include "panes/CommandTable.h"
#include "panes/OwnerDrawList.h"
#include "panes/PaneHost.h"
#include "platform/Window.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class ChoicePopup;
class DelButton;
class InfoLabel;

// Control ids of the pane's children.
inline constexpr int kFileListId = 300;
inline constexpr int kNavigationListId = 301;
inline constexpr int kDriveListId = 302;
inline constexpr int kCommandListId = 306;
inline constexpr int kPageListId = 307;
inline constexpr int kInfoLabelId = 313;
// The delete button carries its own id, kDelButtonId (panes/DelButton.h).

// The user messages a pane accepts.
inline constexpr std::uint32_t kPaneProgramGroupsMessage = 0x0403; // to the program groups
inline constexpr std::uint32_t kPaneExtensionMenuMessage = 0x0404; // to the extension menu
inline constexpr std::uint32_t kPaneProgramGroups2Message = 0x0405; // to the program groups
inline constexpr std::uint32_t kPaneNothingMessage = 0x0406;
inline constexpr std::uint32_t kPaneRefreshMessage = 0x0407;
inline constexpr std::uint32_t kPaneOpenCaretMessage = 0x0408; // first -1: hide the popups
inline constexpr std::uint32_t kPaneCopyWindowMessage = 0x0409; // first 0 show, -1 hide
inline constexpr std::uint32_t kPaneRenameMessage = 0x040C; // first: file-list item
inline constexpr std::uint32_t kPaneCloseMainMessage = 0x040D;

// The pane's timer that watches a started sample maker; its ticks go to the host.
inline constexpr unsigned kMakerWatchTimer = 3;

// The style the pane's file list is made with (its first text display mode).
inline constexpr ListStyle kFileListStyle {
    .drawing = DrawingStyle::FileRow,
    .frame = FrameStyle::FileRow,
    .focus = FocusTracking::SelectionAndCaret,
    .drag = DragSourceKind::FileList,
    .cell = { 160, 25 },
};

// The file list's display modes: four picture sizes, then four text widths.
inline constexpr int kDisplayModeCount = 8;
inline constexpr int kFirstTextDisplayMode = 4;

// How much LayoutPane places.
enum class PaneLayout { FileListOnly, Full };

class FilePane : public platform::Window {
    Q_OBJECT
public:
    // Builds every member as a hidden child: the five lists, the information bar, the two
    // choice popups and the delete button, all with `environment`. The folder is the current
    // folder of the current drive, the mask "*.*". The pane lays itself out on size changes once
    // the main frame has begun its first sizing. `host` receives what the pane hands up. Both
    // outlive the pane.
    FilePane(KorvaEnvironment& environment, PaneHost& host, QWidget* parent = nullptr);
    ~FilePane() override;

    KorvaEnvironment& Environment() const { return environment_; }
    PaneHost& Host() const { return host_; }

    // 1 or 2, set by the frame after creation (0 until then).
    int PaneNumber() const { return paneNumber_; }
    void SetPaneNumber(int number) { paneNumber_ = number; }

    // The folder: drive and path without trailing backslash, "C:" for a root. Only ChangeFolder
    // (and creation) changes it.
    const std::string& Folder() const { return folder_; }
    void SetFolder(std::string folder) { folder_ = std::move(folder); }

    // The wildcard mask the folder is read with; "*.*" at creation.
    const std::string& Mask() const { return mask_; }
    void SetMask(std::string mask) { mask_ = std::move(mask); }

    // The lists by role.
    OwnerDrawList& FileList() { return *fileList_; }
    OwnerDrawList& NavigationList() { return *navigationList_; }
    OwnerDrawList& DriveList() { return *driveList_; }
    OwnerDrawList& CommandList() { return *commandList_; }
    OwnerDrawList& PageList() { return *pageList_; }

    // Choice popup 1 or 2 (nullptr for another kind or while the popups are not built).
    ChoicePopup* Popup(int kind) const;
    // The information bar (id 313), or nullptr while it is not built.
    InfoLabel* Label() const { return label_; }
    DelButton& DeleteButton() { return *delButton_; }

    // The three texts ChangeFolder last gave the information bar (usage, folder, empty).
    const std::string& LabelText(int n) const;
    void ShowLabelTexts(std::string usage, std::string folder, std::string third);

    // Applies the display mode's drawing style, frame style, cell size and hot rect to the file
    // list, places the file list only and lets the sample store attach the samples. Modes
    // outside 0..7 are ignored.
    void SetDisplayMode(int mode);
    int DisplayMode() const;
    // The cell size of a display mode in the current file font: picture modes fixed, text
    // modes t(n) + 6 r, where t(n) is the width of n letters "X" and r the file row height.
    platform::Size DisplayModeCell(int mode) const;

    // Places the controls for the environment's MenuDispMode; FileListOnly places only the file
    // list. A client area lower than twice the menu row height is not laid out.
    void LayoutPane(PaneLayout scope = PaneLayout::Full);

    // Hides both choice popups.
    void HidePopups();
    // Hides the popups and gives the keyboard focus to the file list: how navigation ends.
    void EndNavigation();

    // Carries out a command of the command panel, as a choice in list 306 does: the display
    // modes, the sort orders, redisplay and the mask popup here, the others through the host.
    void RunCommand(Command command);
    // Re-reads the pane's folder (0x0407, command 15, the frame's redisplay).
    void Refresh();
    // Navigation button `index` 0..8.
    void Navigate(int index);
    // Opens the caret entry of the file list when it is a folder or the parent entry.
    void OpenCaretEntry();

    // Tells the host the new folder; ChangeFolder calls it.
    void FollowFolder(std::string_view folder);
    // The long name of the caret entry, empty for an empty list or the parent entry.
    std::string CaretLongName() const;
    // Tells the host the long name of the caret entry.
    void ReportCaretName();

    // Creation and show state.
    bool Creating() const { return creating_; }
    bool Shown() const { return shown_; }

    // The views that hold the panes reach the pane through its parent.
    QWidget* ParentView() const { return parentView_; }

protected:
    platform::MessageResult OnMessage(
        std::uint32_t message, platform::WParam first, platform::LParam second) override;
    void OnPaint(platform::Dc& dc, const platform::Rect& dirty) override;
    void OnTimer(unsigned id) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Create();
    void CreateList(
        std::unique_ptr<OwnerDrawList>& list, int id, ListVariant variant, const ListStyle& style);
    void FillDriveList();
    void OnListNotify(int id, int code);
    void ChooseDrive();
    void ChoosePage();
    void PlaceFileList(int h);
    void LayoutLabel(int x, int y, int width, int height);
    void ShowLabel();
    void HidePopup(int kind);

    void OpenMaskChoices();
    void OpenQuickFolderChoices();

    KorvaEnvironment& environment_;
    PaneHost& host_;
    int paneNumber_ = 0;
    std::string folder_;
    std::string mask_ = "*.*";
    bool creating_ = true;
    QWidget* parentView_ = nullptr;
    std::unique_ptr<OwnerDrawList> fileList_;
    std::unique_ptr<OwnerDrawList> navigationList_;
    std::unique_ptr<OwnerDrawList> driveList_;
    std::unique_ptr<OwnerDrawList> commandList_;
    std::unique_ptr<OwnerDrawList> pageList_;
    InfoLabel* label_ = nullptr; // child window, deleted with the pane
    DelButton* delButton_ = nullptr; // child window, deleted with the pane
    ChoicePopup* popup1_ = nullptr;
    ChoicePopup* popup2_ = nullptr;
    bool shown_ = false;
};
