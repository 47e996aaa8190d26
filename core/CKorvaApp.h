#pragma once

// CKorvaApp: the application object of KORVA. It is made once, before the first window, and its
// initialisation prepares what every window reads through it: the settings file, the three fonts
// and their records, the eight colours and the background brush, the picture strip, the program
// and sample folders and the command-list display mode. It also keeps the few states that windows
// share: the dialog-open flag, the drag-source kind and the resize state of the main frame.
//
// It does not own the Qt application or run the event loop; main() does. Tests make one against a
// temporary KORVA home and call InitInstance without starting an event loop.

#include "core/CKorvaDoc.h"
#include "core/KorvaSettings.h"
#include "platform/Bitmap.h"
#include "platform/Dc.h"
#include "platform/Font.h"
#include "platform/Window.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// Where the current drag started (set by the drag source, reset to 0 by the drop target).
enum DragSourceKind : std::int16_t {
    kDragNone = 0, // none, or another program
    kDragFileList = 1,
    kDragGroupEntry = 2, // an entry of the program-group window
    kDragLauncherPage = 3, // a page (group) of the program-group window
    kDragMenuEntry = 4, // an entry of the extension menu
    kDragFolderTree = 5,
};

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
    platform::Window* MainWindow() const { return m_mainWindow.get(); }
    CKorvaDoc& Document() { return m_document; }

    // The settings file: its DOS path (Windows folder + "\KORVA.INI") and native path.
    const std::string& ProfileDosPath() const { return m_profileDosPath; }
    const std::string& ProfilePath() const { return m_profilePath; }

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
    platform::ColorRef Colour(ColourRole role) const { return m_colours[static_cast<int>(role)]; }
    const Colours& AllColours() const { return m_colours; }
    void SetColour(ColourRole role, platform::ColorRef colour);
    const platform::Brush& BackgroundBrush() const { return *m_backgroundBrush; }

    // The framework's dialog colours.
    platform::ColorRef DialogBackground() const { return m_dialogBackground; }
    platform::ColorRef DialogText() const { return m_dialogText; }

    // Bitmap 112: the file-type icons and pictures; nullptr when the resource cannot be read.
    const platform::Bitmap* PictureStrip() const { return m_pictureStrip.get(); }

    // DOS paths without a trailing backslash.
    const std::string& ProgramFolder() const { return m_programFolder; }
    const std::string& SampleFolder() const { return m_sampleFolder; }
    void SetSampleFolder(std::string folder) { m_sampleFolder = std::move(folder); }

    std::int16_t MenuDispMode() const { return m_menuDispMode; }
    void SetMenuDispMode(std::int16_t mode) { m_menuDispMode = mode; }

    std::int16_t DialogOpen() const { return m_dialogOpen; }
    void SetDialogOpen(std::int16_t open) { m_dialogOpen = open; }

    std::int16_t DragSource() const { return m_dragSource; }
    void SetDragSource(std::int16_t kind) { m_dragSource = kind; }

    std::int16_t ResizeState() const { return m_resizeState; }
    void SetResizeState(std::int16_t state) { m_resizeState = state; }

protected:
    // Step 14: makes the main frame with its panes (CMainFrame).
    virtual std::unique_ptr<platform::Window> CreateMainFrame();

private:
    void ReadSettings();
    void LoadPictureStrip();

    std::int16_t m_dialogOpen = 0;
    std::unique_ptr<platform::Brush> m_backgroundBrush;
    std::unique_ptr<platform::Bitmap> m_pictureStrip;
    std::array<std::unique_ptr<platform::Font>, kFontCount> m_fonts;
    std::array<platform::LogFont, kFontCount> m_fontRecords {};
    Colours m_colours {};
    std::string m_sampleFolder;
    std::string m_programFolder;
    std::int16_t m_menuDispMode = kDefaultMenuDispMode;
    std::int16_t m_dragSource = kDragNone;
    std::int16_t m_resizeState = 0;

    platform::ColorRef m_dialogBackground = platform::Rgb(192, 192, 192);
    platform::ColorRef m_dialogText = platform::Rgb(0, 0, 0);
    std::string m_profileDosPath;
    std::string m_profilePath;
    CKorvaDoc m_document;
    std::unique_ptr<platform::Window> m_mainWindow;
};

// The application object of the running program, or nullptr when there is none.
CKorvaApp* KorvaApp();
