#pragma once

// CKorvaApp: the application object of KORVA. It is made once, before the first window, and its
// initialisation prepares what every window reads through it: the settings file, the three fonts
// and their records, the eight colours and the background brush, the picture strip, the program
// and sample folders and the command-list display mode. It also keeps the few states that windows
// share: the dialog-open flag, the drag-source kind and the resize state of the main frame. The
// windows and features below the application see all of this as their KorvaEnvironment.
//
// It does not own the Qt application or run the event loop; main() does. Tests make one against a
// temporary KORVA home and call InitInstance without starting an event loop.

#include "app/CKorvaDoc.h"
#include "model/DragSourceKind.h"
#include "model/KorvaSettings.h"
#include "model/StoredEnvironment.h"
#include "platform/Bitmap.h"
#include "platform/Dc.h"
#include "platform/Font.h"
#include "platform/Window.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class CKorvaApp : public StoredEnvironment {
public:
    CKorvaApp();
    ~CKorvaApp() override;
    CKorvaApp(const CKorvaApp&) = delete;
    CKorvaApp& operator=(const CKorvaApp&) = delete;

    // The start-up steps: settings file (written with the first-run defaults when there is
    // none), fonts, colours, display mode, folders, picture strip, brush, dialog colours, and the
    // main window. Always returns true.
    bool InitInstance();

    // The framework's application title, "てっさめあ(Tessmere) Ver 2.02", and the status bar's
    // idle text, "ﾚﾃﾞｨ" (cp932).
    static std::string ApplicationTitle();
    static std::string IdleText();

    // The window title of the main frame: "てっさめあ(Tessmere)Ver2.02 - " and the document
    // title (cp932).
    std::string MainWindowTitle() const;
    platform::Window* MainWindow() const { return mainWindow_.get(); }
    CKorvaDoc& Document() { return document_; }

    // The settings file: its DOS path (Windows folder + "\KORVA.INI") and native path.
    const std::string& ProfileDosPath() const { return profileDosPath_; }
    const std::string& ProfilePath() const override { return profilePath_; }

    const Colours& AllColours() const { return GetAppearance().AllColours(); }

    // The framework's dialog colours.
    platform::ColorRef DialogBackground() const { return dialogBackground_; }
    platform::ColorRef DialogText() const { return dialogText_; }

    // Bitmap 112: the file-type icons and pictures; nullptr when the resource cannot be read.
    platform::Bitmap* PictureStrip() const override { return pictureStrip_.get(); }

    // DOS paths without a trailing backslash.
    const std::string& ProgramFolder() const override { return programFolder_; }

protected:
    // Makes the main frame with its panes (CMainFrame).
    virtual std::unique_ptr<platform::Window> CreateMainFrame();

private:
    void ReadSettings();
    void UseFirstRunDefaults();
    // One message box naming the settings file that could not be made.
    void TellSettingsCannotBeSaved() const;

    std::unique_ptr<platform::Bitmap> pictureStrip_;
    std::string programFolder_;

    platform::ColorRef dialogBackground_ = platform::Rgb(192, 192, 192);
    platform::ColorRef dialogText_ = platform::Rgb(0, 0, 0);
    std::string profileDosPath_;
    std::string profilePath_;
    CKorvaDoc document_;
    std::unique_ptr<platform::Window> mainWindow_;
};

// The application object of the running program, or nullptr when there is none.
CKorvaApp* KorvaApp();
