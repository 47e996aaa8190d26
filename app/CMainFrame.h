#pragma once

// CMainFrame: the main window of KORVA. A menu bar, a toolbar and a status bar of five panes
// around a fixed two-by-two splitter: each row is one screen (第１画面, 第２画面) with a tree view
// (CDirView) on the left and a file-pane view (CKorvaView) on the right. Screen modes show the
// first row, both rows, or the second row by changing the row heights only; both screens live as
// long as the frame.
//
// The frame numbers the panes and trees of the two rows and connects them: a pane's folder
// changes make the tree of its row follow, a double click in a tree opens the folder in the pane
// of its row, the long name of the caret entry of a pane goes to the status bar, and messages
// meant for the frame's auxiliary windows come to the frame.

#include "app/CDirView.h"
#include "app/CKorvaView.h"
#include "app/PaneWiring.h"
#include "images/PluginHost.h"
#include "launcher/ExtensionMenu.h"
#include "launcher/ProgramGroups.h"
#include "platform/Window.h"
#include "samples/MakerHandOver.h"
#include "samples/PluginSampleHost.h"
#include "samples/SampleStore.h"
#include "samples/SampleWork.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

class CopyProgress;
class QAction;
class QLabel;
class QMenuBar;
class QStatusBar;
class QToolBar;

// ScreenMode: 0 before the first choice, 1 first screen only, 2 both, 3 second screen only.
inline constexpr int kScreenFirst = 1;
inline constexpr int kScreenBoth = 2;
inline constexpr int kScreenSecond = 3;

// Which of the four views is active (has the keyboard), in the order of the splitter's panes.
enum class FrameView { Tree1 = 0, Tree2 = 1, Pane1 = 2, Pane2 = 3 };

class CMainFrame : public platform::Window {
    Q_OBJECT
public:
    // The panes and trees are made with `environment` (not owned; it outlives the frame).
    explicit CMainFrame(KorvaEnvironment& environment);
    ~CMainFrame() override;

    KorvaEnvironment& Environment() const { return environment_; }

    // The panes and trees of the two screen rows (1 or 2).
    FilePane& Pane(int row);
    TreeFrame& Tree(int row);
    CKorvaView& PaneView(int row);
    CDirView& TreeView(int row);
    // The sample store of the pane of a screen row (1 or 2), and what the sample commands of a
    // pane act on.
    SampleStore& Store(int row);
    SampleWork SampleWorkOf(FilePane& pane);
    // The splitter window that holds the four views.
    platform::Window& Splitter() { return *splitter_; }
    // The plug-in host window (hidden between sample runs) and the plug-ins it holds.
    PluginHost& PluginHostWindow() { return *pluginHost_; }
    // The extension menu, one for the application (hidden until a file is double-clicked).
    ExtensionMenu& ExtensionMenuWindow() { return *extensionMenu_; }
    // The program-group window (hidden until "登録アプリ" shows it) and whether it is shown.
    ProgramGroups& ProgramGroupsWindow() { return *programGroups_; }
    bool ProgramGroupsShown() const { return groupsShown_; }
    // "登録アプリ": reloads the groups, then shows the window or hides it, and gives the keyboard
    // back to pane 1.
    void ToggleGroups();

    int ScreenMode() const { return screenMode_; }
    // Screen mode 1, 2 or 3; 0 is "next" (1 -> 2 -> 3 -> 1, and 0 counts as 0, so the first use
    // gives 1). Sets the ideal row heights from the splitter's height and lays the rows out.
    void SetScreenMode(int mode);
    // The current heights of the two splitter rows.
    int RowHeight(int row) const;
    int ColumnWidth(int column) const;

    // Carries out a menu, toolbar or accelerator command as the active view would. Unknown ids
    // do nothing.
    void OnCommand(int id);
    FrameView ActiveView() const { return activeView_; }
    void SetActiveView(FrameView view);
    // F6 and Shift+F6: the next or previous splitter pane (left to right, then the next row;
    // rows of height 0 are passed over) becomes active.
    void ActivateNextPane(bool previous);

    // The texts of the five status-bar panes (cp932); the first shows the long name of the
    // caret entry of a pane, or the idle text.
    std::string StatusText(int pane) const;

    // The action of a command, for tests and the toolbar (nullptr for an unknown id).
    QAction* Action(int id) const;
    QToolBar* ToolBar() const { return toolBar_; }
    QMenuBar* MenuBar() const { return menuBar_; }

    // Moves the split between the tree column and the pane column (the bar's drag): the tree
    // column becomes x wide, within the splitter.
    void MoveColumnSplit(int x);

    // After a colour or a font of the application changed: lays both panes out again (the row
    // heights follow the fonts) and repaints every window of the frame.
    void RedrawAll();
    // After a font of the application changed: lays out every list of both panes, both trees
    // and the program-group and extension-menu windows for the fonts as they are now.
    void RelayoutForFonts();

    // Lays out the bars and the splitter for the current client size; the frame's size handler.
    void RecalcLayout();

    // The copy window, made hidden with the frame; the drop batches show their progress in it.
    CopyProgress& CopyWindow() const { return *copyProgress_; }

    // What the panes hand to the frame through their host: a message for the auxiliary windows,
    // and the long name of a pane's caret entry for the status bar.
    void OnAuxiliaryMessage(std::uint32_t message, platform::WParam first, platform::LParam second);
    void ShowCaretName(std::string_view longName);
    // The status bar's panes 1 and 2 show which video the sample maker started from screen 1 or
    // 2 is on (empty when none works).
    void ShowMakerProgress(int row, std::string_view text);

protected:
    // The main window closes only when every close guard of the environment lets it; then it
    // keeps its size, place and screen mode in the settings file for the next start.
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    // After the first paint the plug-ins are loaded, which the first paint does not need.
    void paintEvent(QPaintEvent* event) override;

private:
    KorvaEnvironment& environment_;
    void CreateClient();
    void CreateAuxiliaryWindows();
    void DestroyAuxiliaryWindows();
    // Gives the plug-in host the application's background and border colours.
    void ShowHostColours();
    void CreateCommands();
    void CreateMenu();
    void CreateToolBar();
    void CreateStatusBar();
    void LayoutSplitter();
    // The program-group window keeps beside the splitter, shown or hidden.
    void PlaceProgramGroups();
    void ApplyScreenMode();
    void RestorePlacement();
    void SavePlacement() const;
    void ShowAbout();
    // The pane a command acts on: the active file-pane view's own pane; file pane 1 for a tree
    // view.
    FilePane& CommandPane();

    PaneWiring wiring_ { *this };
    int screenMode_ = 0;
    // The splitter's panes, in the order row 0 column 0, row 1 column 0, row 0 column 1, row 1
    // column 1; child windows of the splitter.
    std::array<CDirView*, 2> treeViews_ {};
    std::array<CKorvaView*, 2> paneViews_ {};
    // One per pane, hooked into its file list; they go before the panes.
    std::array<std::unique_ptr<SampleStore>, 2> stores_ {};
    // The watches of the sample makers started from either pane.
    MakerWatches makerWatches_;
    QStatusBar* statusBar_ = nullptr;
    std::array<QLabel*, 5> statusPanes_ {};
    QToolBar* toolBar_ = nullptr;
    QMenuBar* menuBar_ = nullptr;
    platform::Window* splitter_ = nullptr;
    std::unique_ptr<PluginHost> pluginHost_;
    std::unique_ptr<ExtensionMenu> extensionMenu_;
    std::unique_ptr<ProgramGroups> programGroups_;
    bool groupsShown_ = false;
    bool painted_ = false;
    CopyProgress* copyProgress_ = nullptr;
    std::unique_ptr<PluginSampleHost> sampleHost_; // the plug-in host as sample making uses it

    // Ideal and current sizes of the splitter's rows and columns.
    std::array<int, 2> rowIdeal_ { 400, 100 };
    std::array<int, 2> columnIdeal_ { 200, 440 };
    std::array<int, 2> rowSize_ {};
    std::array<int, 2> columnSize_ {};

    std::map<int, QAction*> actions_;
    FrameView activeView_ = FrameView::Tree1;
    std::string caretName_;
    QMetaObject::Connection focusWatch_;
};
