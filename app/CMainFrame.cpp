#include "app/CMainFrame.h"

#include "app/CAboutDlg.h"
#include "app/CKorvaApp.h"
#include "app/MainMenu.h"
#include "app/WindowPlacement.h"
#include "fileops/CopyProgress.h"
#include "model/KorvaSettings.h"
#include "options/SystemCommands.h"
#include "panes/ChoicePopup.h"
#include "panes/CommandPanel.h"
#include "platform/Bitmap.h"
#include "platform/Text.h"
#include "resources/Resources.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPixmap>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <functional>

namespace {

// The frame's size before the first sizing: room for a tree and a whole pane side by side.
constexpr int kInitialWidth = 860;
constexpr int kInitialHeight = 640;
constexpr int kStatusPaneCount = 5;
constexpr int kStatusPaneWidth = 48;
// Where the strip holds the picture of an image file.
constexpr int kIconX = 360;
constexpr int kIconSize = 60;
// The bar between the tree column and the pane column, which the user can drag.
constexpr int kSplitterBar = 4;

// The 24 x 12 toolbar image of command `id`, cut from toolbar bitmap 2; an empty pixmap when
// the bitmap has none for it.
QPixmap ToolbarImage(const QImage& bitmap, int id)
{
    const auto& order = kToolbarCommands;
    const auto found = std::find(order.begin(), order.end(), id);
    if (bitmap.isNull() || found == order.end())
        return {};
    const int n = static_cast<int>(found - order.begin());
    return QPixmap::fromImage(
        bitmap.copy(n * kToolbarImageWidth, 0, kToolbarImageWidth, kToolbarImageHeight));
}

// The bar between the tree column and the pane column: a raised grey strip that shows the
// horizontal split cursor, the one place of the splitter that does (the views beneath the
// splitter would inherit a cursor of the splitter's own). Dragging it moves the split between
// the trees and the panes; `dragged` gets the bar's new left edge in the splitter.
class SplitterBar : public platform::Window {
public:
    using Dragged = std::function<void(int x)>;

    SplitterBar(QWidget* splitter, Dragged dragged)
        : platform::Window(splitter)
        , dragged_(std::move(dragged))
    {
        setCursor(Qt::SplitHCursor);
    }

protected:
    void OnPaint(platform::Dc& dc, const platform::Rect&) override
    {
        // Light at the left, shadow at the right.
        dc.FillRect(ClientRect(), platform::Brush(platform::Rgb(192, 192, 192)));
        dc.FillRect({ 0, 0, 1, height() }, platform::Brush(0xFFFFFF));
        dc.FillRect({ width() - 1, 0, width(), height() }, platform::Brush(0x808080));
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton) {
            dragging_ = true;
            grabOffset_ = event->position().toPoint().x();
        }
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (dragging_ && dragged_)
            dragged_(x() + event->position().toPoint().x() - grabOffset_);
    }
    void mouseReleaseEvent(QMouseEvent*) override { dragging_ = false; }

private:
    Dragged dragged_;
    bool dragging_ = false;
    int grabOffset_ = 0;
};

// The splitter window: the four views and the bar between the two columns lie on it.
class SplitterWindow : public platform::Window {
public:
    SplitterWindow(QWidget* parent, SplitterBar::Dragged dragged)
        : platform::Window(parent)
        , bar_(new SplitterBar(this, std::move(dragged)))
    {
    }

    void SetBar(int left, int width)
    {
        bar_->setGeometry(left, 0, width, height());
        bar_->setVisible(width > 0 && height() > 0);
        bar_->raise();
    }

protected:
    void OnPaint(platform::Dc& dc, const platform::Rect&) override
    {
        dc.FillRect(ClientRect(), platform::Brush(platform::Rgb(192, 192, 192)));
    }

private:
    SplitterBar* bar_;
};

} // namespace

CMainFrame::CMainFrame(KorvaEnvironment& environment)
    : environment_(environment)
{
    ResizeWithinScreen(kInitialWidth, kInitialHeight);
    // The window's icon: the picture of an image file from the picture strip.
    if (const platform::Bitmap* picture = environment_.PictureStrip()) {
        const QImage& strip = picture->ConstImage();
        setWindowIcon(QIcon(QPixmap::fromImage(strip.copy(kIconX, 0, kIconSize, kIconSize))));
    }
    CreateCommands();
    CreateMenu();
    CreateToolBar();
    CreateStatusBar();
    CreateClient();
    CreateAuxiliaryWindows();
    screenMode_ = 0;
    RestorePlacement();

    // The active view is the one that holds the keyboard; commands act on its pane.
    focusWatch_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (!now)
            return;
        for (int row = 0; row < 2; ++row) {
            if (treeViews_[row] == now || treeViews_[row]->isAncestorOf(now))
                activeView_ = row == 0 ? FrameView::Tree1 : FrameView::Tree2;
            if (paneViews_[row] == now || paneViews_[row]->isAncestorOf(now))
                activeView_ = row == 0 ? FrameView::Pane1 : FrameView::Pane2;
        }
    });
}

// The auxiliary windows go first, while the panes they serve still exist; then the pane views go
// while the trees and the wiring they report to still exist, and the tree views go with the
// splitter, before the wiring.
CMainFrame::~CMainFrame()
{
    disconnect(focusWatch_);
    DestroyAuxiliaryWindows();
    for (std::unique_ptr<SampleStore>& store : stores_)
        store.reset();
    for (CKorvaView*& view : paneViews_) {
        delete view;
        view = nullptr;
    }
    delete splitter_;
    splitter_ = nullptr;
}

// --- creation --------------------------------------------------------------------------------

void CMainFrame::CreateCommands()
{
    auto add = [this](int id, std::string_view text) {
        auto* action = new QAction(MenuLabel(text), this);
        connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
        actions_[id] = action;
        return action;
    };
    for (const MenuPopup& popup : MainMenuPopups())
        for (int id : popup.commands)
            add(id, MenuText(id));
    actions_[kCmdToolbar]->setCheckable(true);
    actions_[kCmdToolbar]->setChecked(true);
    actions_[kCmdStatusBar]->setCheckable(true);
    actions_[kCmdStatusBar]->setChecked(true);

    // Accelerators of resource 2 that have no menu item: the next and the previous pane.
    QAction* next = add(kCmdNextPane, {});
    next->setShortcut(QKeySequence(Qt::Key_F6));
    next->setShortcutContext(Qt::WindowShortcut);
    addAction(next);
    QAction* previous = add(kCmdPreviousPane, {});
    previous->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F6));
    previous->setShortcutContext(Qt::WindowShortcut);
    addAction(previous);
}

void CMainFrame::CreateMenu()
{
    menuBar_ = new QMenuBar(this);
    for (const MenuPopup& popup : MainMenuPopups()) {
        QMenu* menu = menuBar_->addMenu(MenuLabel(popup.title));
        for (int id : popup.commands) {
            // The next-screen command has no text of its own (it is the toolbar's); the menu
            // shows a rule in its place rather than an empty row.
            if (MenuText(id).empty())
                menu->addSeparator();
            else
                menu->addAction(actions_[id]);
        }
    }
}

void CMainFrame::CreateToolBar()
{
    toolBar_ = new QToolBar(this);
    toolBar_->setIconSize(QSize(kToolbarImageWidth, kToolbarImageHeight));
    toolBar_->setMovable(false);
    toolBar_->setFloatable(false);
    const std::vector<std::uint8_t> bmp = LoadBitmapResource(kToolbarBitmap);
    QImage bitmap;
    if (!bmp.empty())
        bitmap.loadFromData(bmp.data(), static_cast<int>(bmp.size()), "BMP");
    bool first = true;
    for (const std::vector<int>& group : ToolbarGroups()) {
        if (!first) {
            toolBar_->addSeparator();
            toolBar_->addSeparator();
        }
        first = false;
        for (int id : group) {
            QAction* action = actions_[id];
            action->setIcon(QIcon(ToolbarImage(bitmap, id)));
            toolBar_->addAction(action);
            QWidget* button = toolBar_->widgetForAction(action);
            button->setFixedSize(kToolbarButtonWidth, kToolbarButtonHeight);
            // The button shows the picture alone; the menu text is its tip.
            if (auto* tool = qobject_cast<QToolButton*>(button)) {
                tool->setToolButtonStyle(Qt::ToolButtonIconOnly);
                tool->setToolTip(MenuLabel(MenuText(id)).remove('&'));
            }
        }
    }
}

void CMainFrame::CreateStatusBar()
{
    statusBar_ = new QStatusBar(this);
    statusBar_->setSizeGripEnabled(false);
    for (int n = 0; n < kStatusPaneCount; ++n) {
        auto* label = new QLabel(statusBar_);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        if (n == 0) {
            statusBar_->addWidget(label, 1);
        } else {
            label->setMinimumWidth(kStatusPaneWidth);
            statusBar_->addPermanentWidget(label);
        }
        statusPanes_[static_cast<std::size_t>(n)] = label;
    }
    ShowCaretName({});
}

// The splitter's panes with their ideal sizes: the tree views 200 wide, the pane views 440; row
// 0 400 high, row 1 100. Row 0 is screen 1 (file pane 1, tree 1), row 1 screen 2.
void CMainFrame::CreateClient()
{
    splitter_ = new SplitterWindow(this, [this](int x) { MoveColumnSplit(x); });

    for (int row = 0; row < 2; ++row) {
        treeViews_[row] = new CDirView(environment_, wiring_, splitter_);
        paneViews_[row] = new CKorvaView(environment_, wiring_, splitter_);
    }
    rowIdeal_ = { 400, 100 };
    columnIdeal_ = { 200, 440 };

    for (int row = 0; row < 2; ++row) {
        FilePane& pane = paneViews_[row]->Pane();
        TreeFrame& tree = treeViews_[row]->Frame();
        pane.SetPaneNumber(row + 1);
        tree.SetNumber(row + 1);
        stores_[row] = std::make_unique<SampleStore>(environment_, pane.FileList());
    }
}

// The frame's auxiliary windows: the program-group window (given the program folder and the
// item heights of its three lists), the extension-menu window, the copy window and the plug-in
// host. They are made here, live as long as the frame and go before it.
// The plug-in host loads the decoder plug-ins of the program folders when sample making first asks
// for them and stays hidden until sample making shows it.
void CMainFrame::CreateAuxiliaryWindows()
{
    copyProgress_ = new CopyProgress(environment_, this);
    pluginHost_ = std::make_unique<PluginHost>(this, environment_.LookupFolders());
    sampleHost_ = std::make_unique<PluginSampleHost>(*pluginHost_);
    ShowHostColours();
    extensionMenu_ = std::make_unique<ExtensionMenu>(environment_, this);
    programGroups_ = std::make_unique<ProgramGroups>(environment_, this);
    PlaceProgramGroups();
}

// Destroying the plug-in host releases the plug-ins.
void CMainFrame::DestroyAuxiliaryWindows()
{
    programGroups_.reset();
    extensionMenu_.reset();
    sampleHost_.reset();
    pluginHost_.reset();
    delete copyProgress_;
    copyProgress_ = nullptr;
}

void CMainFrame::ShowHostColours()
{
    pluginHost_->SetColours(
        environment_.Colour(ColourRole::Background), environment_.Colour(ColourRole::Border));
}

// Messages a pane passes on to the auxiliary windows.
void CMainFrame::OnAuxiliaryMessage(
    std::uint32_t message, platform::WParam first, platform::LParam second)
{
    if (message == kPaneExtensionMenuMessage) {
        extensionMenu_->SendMessage(kDeleteMenuEntryMessage, first, second);
    } else if (message == kPaneProgramGroupsMessage) {
        programGroups_->SendMessage(kDeleteGroupEntryMessage, first, second);
    } else if (message == kPaneProgramGroups2Message) {
        programGroups_->SendMessage(kDeleteGroupMessage, first, second);
    } else if (message == kPaneCopyWindowMessage) {
        if (platform::SignedParam(first) == -1)
            copyProgress_->HideAfterBatch();
        else
            copyProgress_->ShowForBatch();
    } else if (message == kPaneCloseMainMessage) {
        close();
    }
}

void CMainFrame::ToggleGroups()
{
    PlaceProgramGroups();
    programGroups_->LoadGroups();
    groupsShown_ = !groupsShown_;
    programGroups_->setVisible(groupsShown_);
    Pane(1).FileList().TakeFocus();
}

void CMainFrame::PlaceProgramGroups()
{
    if (programGroups_ && splitter_)
        programGroups_->FollowPaneArea(
            QRect(splitter_->mapToGlobal(QPoint(0, 0)), splitter_->size()));
}

// --- access ----------------------------------------------------------------------------------

FilePane& CMainFrame::Pane(int row)
{
    return paneViews_[row == 2 ? 1 : 0]->Pane();
}

TreeFrame& CMainFrame::Tree(int row)
{
    return treeViews_[row == 2 ? 1 : 0]->Frame();
}

SampleStore& CMainFrame::Store(int row)
{
    return *stores_[row == 2 ? 1 : 0];
}

SampleWork CMainFrame::SampleWorkOf(FilePane& pane)
{
    const int row = pane.PaneNumber() == 2 ? 2 : 1;
    SampleWork work { pane, Store(row), sampleHost_.get(), 0, &makerWatches_ };
    work.showMakerProgress = [this, row](std::string_view text) { ShowMakerProgress(row, text); };
    return work;
}

CKorvaView& CMainFrame::PaneView(int row)
{
    return *paneViews_[row == 2 ? 1 : 0];
}

CDirView& CMainFrame::TreeView(int row)
{
    return *treeViews_[row == 2 ? 1 : 0];
}

QAction* CMainFrame::Action(int id) const
{
    const auto found = actions_.find(id);
    return found == actions_.end() ? nullptr : found->second;
}

int CMainFrame::RowHeight(int row) const
{
    return rowSize_[static_cast<std::size_t>(std::clamp(row, 0, 1))];
}

int CMainFrame::ColumnWidth(int column) const
{
    return columnSize_[static_cast<std::size_t>(std::clamp(column, 0, 1))];
}

std::string CMainFrame::StatusText(int pane) const
{
    if (pane < 0 || pane >= kStatusPaneCount)
        return {};
    return platform::Cp932FromUtf8(
        statusPanes_[static_cast<std::size_t>(pane)]->text().toStdString());
}

void CMainFrame::ShowMakerProgress(int row, std::string_view text)
{
    statusPanes_[static_cast<std::size_t>(row == 2 ? 2 : 1)]->setText(
        platform::FromCp932(std::string(text)));
}

void CMainFrame::ShowCaretName(std::string_view longName)
{
    caretName_ = std::string(longName);
    const std::string text = caretName_.empty() ? CKorvaApp::IdleText() : caretName_;
    statusPanes_[0]->setText(platform::FromCp932(text));
}

// --- commands --------------------------------------------------------------------------------

FilePane& CMainFrame::CommandPane()
{
    return activeView_ == FrameView::Pane2 ? Pane(2) : Pane(1);
}

void CMainFrame::OnCommand(int id)
{
    switch (id) {
    case kCmdToolbar:
        toolBar_->setVisible(!toolBar_->isVisibleTo(this));
        actions_[kCmdToolbar]->setChecked(toolBar_->isVisibleTo(this));
        RecalcLayout();
        break;
    case kCmdStatusBar:
        statusBar_->setVisible(!statusBar_->isVisibleTo(this));
        actions_[kCmdStatusBar]->setChecked(statusBar_->isVisibleTo(this));
        RecalcLayout();
        break;
    case kCmdToggleMenuForm:
        ToggleMenuForm(Pane(1), Pane(2));
        break;
    case kCmdRedisplay:
        Pane(1).Refresh();
        Pane(2).Refresh();
        break;
    case kCmdScreen1:
        SetScreenMode(kScreenFirst);
        break;
    case kCmdScreen2:
        SetScreenMode(kScreenSecond);
        break;
    case kCmdBothScreens:
        SetScreenMode(kScreenBoth);
        break;
    case kCmdNextScreenMode:
        SetScreenMode(0);
        break;
    case kCmdColours:
        if (ChoicePopup* popup = CommandPane().Popup(2))
            popup->OpenChoice(kChoiceColours);
        break;
    case kCmdFonts:
        if (ChoicePopup* popup = CommandPane().Popup(2))
            popup->OpenChoice(kChoiceFonts);
        break;
    case kCmdManuals:
        if (ChoicePopup* popup = CommandPane().Popup(1))
            popup->OpenChoice(kChoiceManuals);
        break;
    case kCmdAbout:
        ShowAbout();
        break;
    case kCmdNextPane:
        ActivateNextPane(false);
        break;
    case kCmdPreviousPane:
        ActivateNextPane(true);
        break;
    case kCmdDosPrompt:
        SystemCommand(SystemCode::DosPrompt, Pane(1));
        break;
    case kCmdRestartSystem:
        SystemCommand(SystemCode::Restart, Pane(1));
        break;
    case kCmdSampleFolder:
        SystemCommand(SystemCode::SampleFolder, Pane(1));
        break;
    case kCmdProgramGroups:
        ToggleGroups();
        break;
    default:
        break;
    }
}

void CMainFrame::ShowAbout()
{
    CAboutDlg about(this);
    about.DoModal();
}

void CMainFrame::SetActiveView(FrameView view)
{
    activeView_ = view;
    platform::Window* target = nullptr;
    switch (view) {
    case FrameView::Tree1:
        target = treeViews_[0];
        break;
    case FrameView::Tree2:
        target = treeViews_[1];
        break;
    case FrameView::Pane1:
        target = paneViews_[0];
        break;
    case FrameView::Pane2:
        target = paneViews_[1];
        break;
    }
    target->setFocus(Qt::OtherFocusReason);
}

void CMainFrame::ActivateNextPane(bool previous)
{
    // Left to right, then the next row.
    static constexpr std::array<FrameView, 4> order
        = { FrameView::Tree1, FrameView::Pane1, FrameView::Tree2, FrameView::Pane2 };
    int at = static_cast<int>(std::find(order.begin(), order.end(), activeView_) - order.begin());
    for (int step = 0; step < 4; ++step) {
        at = (at + (previous ? 3 : 1)) % 4;
        const int row = order[static_cast<std::size_t>(at)] == FrameView::Tree1
                || order[static_cast<std::size_t>(at)] == FrameView::Pane1
            ? 0
            : 1;
        if (rowSize_[static_cast<std::size_t>(row)] > 0)
            break;
    }
    SetActiveView(order[static_cast<std::size_t>(at)]);
}

// --- screen modes and layout -----------------------------------------------------------------

void CMainFrame::SetScreenMode(int mode)
{
    if (mode == 0)
        screenMode_ = screenMode_ >= kScreenSecond ? kScreenFirst : screenMode_ + 1;
    else
        screenMode_ = mode;
    LayoutSplitter();
}

// The ideal row heights of the screen mode for a splitter H high: mode 1 H and 0, mode 2 H / 2
// each (an odd pixel stays the splitter's), mode 3 0 and H.
void CMainFrame::ApplyScreenMode()
{
    const int h = splitter_->height();
    switch (screenMode_) {
    case kScreenFirst:
        rowIdeal_ = { h, 0 };
        break;
    case kScreenBoth:
        rowIdeal_ = { h / 2, h / 2 };
        break;
    case kScreenSecond:
        rowIdeal_[1] = h;
        rowIdeal_[0] = 0;
        break;
    default:
        break;
    }
}

// Rows and columns take their ideal sizes in order as far as there is room; the last column
// takes the rest of the width. Before the first screen mode the last row takes the rest of the
// height too; afterwards the mode decides the heights and is applied again at every size change,
// so that a resized window keeps showing the screens the user chose.
void CMainFrame::LayoutSplitter()
{
    ApplyScreenMode();
    const int width = splitter_->width();
    const int height = splitter_->height();
    columnSize_[0] = std::clamp(columnIdeal_[0], 0, std::max(width - kSplitterBar, 0));
    columnSize_[1] = std::max(width - columnSize_[0] - kSplitterBar, 0);
    static_cast<SplitterWindow*>(splitter_)->SetBar(columnSize_[0], kSplitterBar);
    rowSize_[0] = std::clamp(rowIdeal_[0], 0, height);
    rowSize_[1] = screenMode_ == 0 ? height - rowSize_[0]
                                   : std::clamp(rowIdeal_[1], 0, height - rowSize_[0]);

    // A view that is shown hears of its new size at once; one that is not yet shown only when it
    // is, so it is laid out here while the frame's sizing lasts.
    auto place = [](platform::Window* view, const QRect& rect, auto layout) {
        const bool told = view->isVisible() && view->geometry().size() != rect.size();
        view->setGeometry(rect);
        if (!told)
            layout();
    };
    int top = 0;
    for (int row = 0; row < 2; ++row) {
        const int rowHeight = rowSize_[static_cast<std::size_t>(row)];
        CDirView* tree = treeViews_[static_cast<std::size_t>(row)];
        CKorvaView* pane = paneViews_[static_cast<std::size_t>(row)];
        place(tree, QRect(0, top, columnSize_[0], rowHeight), [tree] { tree->LayoutChild(); });
        place(pane, QRect(columnSize_[0] + kSplitterBar, top, columnSize_[1], rowHeight),
            [pane] { pane->LayoutChild(); });
        top += rowHeight;
    }
}

void CMainFrame::RelayoutForFonts()
{
    for (CKorvaView* view : paneViews_)
        view->LayoutChild();
    for (CDirView* view : treeViews_)
        view->Frame().Tree().FollowFont();
    programGroups_->FollowFonts();
    extensionMenu_->FollowFonts();
}

void CMainFrame::RedrawAll()
{
    RelayoutForFonts();
    ShowHostColours();
    for (QWidget* child : findChildren<QWidget*>())
        child->update();
    update();
}

void CMainFrame::MoveColumnSplit(int x)
{
    columnIdeal_[0] = std::clamp(x, 0, std::max(splitter_->width() - kSplitterBar, 0));
    LayoutSplitter();
}

void CMainFrame::RecalcLayout()
{
    const int width = this->width();
    const int height = this->height();
    int top = 0;
    const int menuHeight = menuBar_->sizeHint().height();
    menuBar_->setGeometry(0, 0, width, menuHeight);
    top += menuHeight;
    if (toolBar_->isVisibleTo(this)) {
        const int toolHeight = toolBar_->sizeHint().height();
        toolBar_->setGeometry(0, top, width, toolHeight);
        top += toolHeight;
    }
    int bottom = height;
    if (statusBar_->isVisibleTo(this)) {
        const int statusHeight = statusBar_->sizeHint().height();
        bottom -= statusHeight;
        statusBar_->setGeometry(0, bottom, width, statusHeight);
    }
    splitter_->setGeometry(0, top, width, std::max(bottom - top, 0));
    LayoutSplitter();
}

// While the frame handles its first size change the application's resize state is 1 (the
// moment pane 1 reads its starting folder), then 2 for good.
void CMainFrame::closeEvent(QCloseEvent* event)
{
    if (!environment_.GetCloseGuards().MayClose()) {
        event->ignore();
        return;
    }
    SavePlacement();
}

// The window's size, place and screen mode of the last close; the first start keeps the
// window manager's place. Either way the window fits the screen it lands on, so that a place
// kept on a screen that is gone, or a size larger than this one, comes back whole.
void CMainFrame::RestorePlacement()
{
    const std::vector<QRect> screens = platform::ScreenAreas();
    const std::optional<WindowPlacement> placement = ReadWindowPlacement(environment_);
    if (!placement) {
        if (!screens.empty())
            resize(size().boundedTo(screens.front().size()));
        return;
    }
    setGeometry(FitToScreens(placement->client, placement->frame, screens));
    if (placement->maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
    screenMode_ = placement->screenMode;
}

// A maximised window keeps the place it goes back to when it is restored.
void CMainFrame::SavePlacement() const
{
    WindowPlacement placement;
    placement.maximized = isMaximized();
    placement.client = placement.maximized ? normalGeometry() : geometry();
    const QRect outer = frameGeometry();
    const QRect inner = geometry();
    placement.frame = QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
        outer.right() - inner.right(), outer.bottom() - inner.bottom());
    placement.screenMode = screenMode_;
    // A place that cannot be kept is told, as every other setting that cannot be written is (a
    // place the file holds already is no write).
    if (!WriteWindowPlacement(environment_, placement))
        TellSettingsUnsaved(environment_.ProfilePath());
}

void CMainFrame::resizeEvent(QResizeEvent* event)
{
    platform::Window::resizeEvent(event);
    if (environment_.GetResizeState() == ResizeState::BeforeFirstSizing)
        environment_.SetResizeState(ResizeState::FirstSizing);
    RecalcLayout();
    environment_.SetResizeState(ResizeState::Sized);
    PlaceProgramGroups();
}

void CMainFrame::paintEvent(QPaintEvent* event)
{
    platform::Window::paintEvent(event);
    if (painted_)
        return;
    painted_ = true;
    // Queued, so that the whole first paint reaches the screen before the plug-ins load.
    QTimer::singleShot(0, this, [this] { pluginHost_->Plugins(); });
}

void CMainFrame::moveEvent(QMoveEvent* event)
{
    platform::Window::moveEvent(event);
    PlaceProgramGroups();
}
