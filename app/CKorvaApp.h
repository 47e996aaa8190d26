#pragma once

// CKorvaApp: the application object of KORVA. It is made once, before the first window, and its
// initialisation prepares what every window reads through it: the settings file, the three fonts
// and their records, the eight colours and the background brush, the picture strip, the program
// and sample folders and the command-list display mode. It also keeps the few states that windows
// share: the dialog-open flag, the drag-source kind and the resize state of the main frame.
//
// It does not own the Qt application or run the event loop; main() does. Tests make one against a
// temporary KORVA home and call InitInstance without starting an event loop.

#include "app/CKorvaDoc.h"
#include "model/DragSourceKind.h"
#include "model/KorvaSettings.h"
#include "platform/Bitmap.h"
#include "platform/Dc.h"
#include "platform/Font.h"
#include "platform/Window.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class CKorvaApp {
public:
    CKorvaApp();
    virtual ~CKorvaApp();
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
    const std::string& ProfilePath() const { return profilePath_; }

    // The framework's profile functions, all on the settings file.
    std::int16_t GetProfileInt(
        std::string_view section, std::string_view key, int defaultValue) const;
    std::string GetProfileString(
        std::string_view section, std::string_view key, std::string_view defaultValue = {}) const;
    bool WriteProfileInt(std::string_view section, std::string_view key, int value) const;
    bool WriteProfileString(
        std::string_view section, std::string_view key, std::string_view value) const;
    bool DeleteProfileKey(std::string_view section, std::string_view key) const;

    // Fonts and their records.
    const platform::Font& GetFont(FontRole role) const;
    const platform::LogFont& FontRecord(FontRole role) const;
    const platform::Font& FileFont() const { return GetFont(FontRole::File); }
    const platform::Font& LargeMenuFont() const { return GetFont(FontRole::LargeMenu); }
    const platform::Font& SmallMenuFont() const { return GetFont(FontRole::SmallMenu); }
    // A new record and a new font from it; the old font is deleted. Not written to the file.
    void SetFont(FontRole role, const platform::LogFont& record);
    // The row height of the command panel lists: the large menu font's height (absolute) + 10.
    int MenuRowHeight() const;

    // Colours (0x00BBGGRR). Setting the background colour also replaces the background brush.
    // Not written to the file.
    platform::ColorRef Colour(ColourRole role) const { return colours_[static_cast<int>(role)]; }
    const Colours& AllColours() const { return colours_; }
    void SetColour(ColourRole role, platform::ColorRef colour);
    const platform::Brush& BackgroundBrush() const { return *backgroundBrush_; }

    // The framework's dialog colours.
    platform::ColorRef DialogBackground() const { return dialogBackground_; }
    platform::ColorRef DialogText() const { return dialogText_; }

    // Bitmap 112: the file-type icons and pictures; nullptr when the resource cannot be read.
    const platform::Bitmap* PictureStrip() const { return pictureStrip_.get(); }

    // DOS paths without a trailing backslash.
    const std::string& ProgramFolder() const { return programFolder_; }
    const std::string& SampleFolder() const { return sampleFolder_; }
    void SetSampleFolder(std::string folder) { sampleFolder_ = std::move(folder); }

    std::int16_t MenuDispMode() const { return menuDispMode_; }
    void SetMenuDispMode(std::int16_t mode) { menuDispMode_ = mode; }

    std::int16_t DialogOpen() const { return dialogOpen_; }
    void SetDialogOpen(std::int16_t open) { dialogOpen_ = open; }

    DragSourceKind DragSource() const { return dragSource_; }
    void SetDragSource(DragSourceKind kind) { dragSource_ = kind; }

    std::int16_t ResizeState() const { return resizeState_; }
    void SetResizeState(std::int16_t state) { resizeState_ = state; }

protected:
    // Makes the main frame with its panes (CMainFrame).
    virtual std::unique_ptr<platform::Window> CreateMainFrame();

private:
    void ReadSettings();
    void UseFirstRunDefaults();
    void MakeFonts();
    // One message box naming the settings file that could not be made.
    void TellSettingsCannotBeSaved() const;
    void LoadPictureStrip();

    std::int16_t dialogOpen_ = 0;
    std::unique_ptr<platform::Brush> backgroundBrush_;
    std::unique_ptr<platform::Bitmap> pictureStrip_;
    std::array<std::unique_ptr<platform::Font>, kFontCount> fonts_;
    std::array<platform::LogFont, kFontCount> fontRecords_ {};
    Colours colours_ {};
    std::string sampleFolder_;
    std::string programFolder_;
    std::int16_t menuDispMode_ = kDefaultMenuDispMode;
    DragSourceKind dragSource_ = DragSourceKind::None;
    std::int16_t resizeState_ = 0;

    platform::ColorRef dialogBackground_ = platform::Rgb(192, 192, 192);
    platform::ColorRef dialogText_ = platform::Rgb(0, 0, 0);
    std::string profileDosPath_;
    std::string profilePath_;
    CKorvaDoc document_;
    std::unique_ptr<platform::Window> mainWindow_;
};

// The application object of the running program, or nullptr when there is none.
CKorvaApp* KorvaApp();
