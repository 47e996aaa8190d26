#include "app/CKorvaApp.h"

#include "app/CMainFrame.h"

#include "platform/DosFs.h"
#include "platform/MessageBox.h"
#include "platform/ModuleFolders.h"
#include "platform/Profile.h"
#include "platform/Text.h"
#include "resources/PictureStrip.h"

#include <QCoreApplication>

namespace {

CKorvaApp* g_app = nullptr;

// The template's window title; the frame adds " - " and the document title.
constexpr const char* kWindowTitle = "てっさめあ(Tessmere)Ver2.02";

} // namespace

CKorvaApp* KorvaApp()
{
    return g_app;
}

CKorvaApp::CKorvaApp()
{
    g_app = this;
    // While a modal edit dialog or an in-process sample run has the dialog-open flag set, the
    // program runs inside it and must not close under it.
    GetCloseGuards().Add([this] { return !DialogOpen(); });
}

CKorvaApp::~CKorvaApp()
{
    // Windows first, as they use everything below; then the bitmap. The fonts and the brush go
    // with the members after it.
    mainWindow_.reset();
    platform::SetForeignDropHook(nullptr);
    pictureStrip_.reset();
    if (g_app == this)
        g_app = nullptr;
}

bool CKorvaApp::InitInstance()
{
    SetResizeState(ResizeState::BeforeFirstSizing);

    profileDosPath_ = platform::WindowsFolder() + "\\KORVA.INI";
    profilePath_ = platform::NativeFromDos(profileDosPath_).value_or(std::string());

    // Only a missing file gets the defaults; an existing one is never rewritten here, even when
    // keys are missing. When the defaults cannot be written (the Windows folder is not writable,
    // or there is no C: at all) the program runs on them from memory, and the next start tries
    // again.
    if (!platform::ProfileExists(profilePath_) && !WriteFirstRunDefaults(profilePath_)) {
        UseFirstRunDefaults();
        TellSettingsCannotBeSaved();
    } else {
        ReadSettings();
    }

    // The program folder is the program file's path up to its last backslash.
    std::string module = platform::ModuleFileName();
    std::size_t slash = platform::FindLastChar(module, '\\');
    programFolder_ = slash == std::string::npos ? std::string() : module.substr(0, slash);

    ReadFolders();

    pictureStrip_ = LoadPictureStrip();

    dialogBackground_ = platform::Rgb(192, 192, 192);
    dialogText_ = platform::Rgb(0, 0, 0);

    // A drop from another program has no drag source inside this one.
    platform::SetForeignDropHook([this] { SetDragSource(DragSourceKind::None); });

    // The menu bar is the frame's own and lies in its window, as the frame lays it out. Asking
    // the desktop for a global menu bar instead would also cost the start a session-bus probe.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
    document_.OnNewDocument();
    mainWindow_ = CreateMainFrame();
    if (mainWindow_) {
        mainWindow_->setWindowTitle(platform::FromCp932(MainWindowTitle()));
        mainWindow_->show();
    }
    return true;
}

void CKorvaApp::ReadSettings()
{
    ReadFontsAndColours();
    SetMenuDispMode(GetProfileInt(kModeSection, kMenuDispModeKey, kDefaultMenuDispMode));
}

void CKorvaApp::UseFirstRunDefaults()
{
    GetAppearance().UseFirstRun();
    SetMenuDispMode(kDefaultMenuDispMode);
}

void CKorvaApp::TellSettingsCannotBeSaved() const
{
    std::string file = profileDosPath_;
    if (!profilePath_.empty())
        file += " (" + platform::Cp932FromUtf8(profilePath_) + ")";
    TellSettingsUnsavedNamed(file);
}

std::unique_ptr<platform::Window> CKorvaApp::CreateMainFrame()
{
    return std::make_unique<CMainFrame>(*this);
}

std::string CKorvaApp::ApplicationTitle()
{
    return platform::Cp932FromUtf8("てっさめあ(Tessmere) Ver 2.02");
}

std::string CKorvaApp::IdleText()
{
    return platform::Cp932FromUtf8("ﾚﾃﾞｨ");
}

std::string CKorvaApp::MainWindowTitle() const
{
    return platform::Cp932FromUtf8(kWindowTitle) + " - " + document_.Title();
}
