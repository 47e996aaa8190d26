#pragma once

// KorvaEnvironment: what the panes and the features take from the application: the three fonts
// and their records, the eight colours and the background brush, the picture strip, the program
// and sample folders, the command-list display mode, the states that windows share (the
// dialog-open flag, the drag-source kind, the resize state of the main frame) and the profile
// functions on the settings file. The application object implements it; every window and
// feature that needs it is given it at construction and keeps a reference, so nothing below the
// application reaches a global. Tests give a plain one that holds its values.

#include "model/Appearance.h"
#include "model/CloseGuards.h"
#include "model/DragSourceKind.h"
#include "model/KorvaSettings.h"
#include "platform/Dc.h"
#include "platform/Font.h"
#include "platform/ModuleFolders.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Bitmap;
}

// How far the main frame has come with its sizing. The panes lay themselves out on size changes
// only once it has begun.
enum class ResizeState : std::int16_t {
    BeforeFirstSizing = 0,
    FirstSizing = 1, // the frame handles its first size change: pane 1 reads its starting folder
    Sized = 2, // the first size change is done
};

class KorvaEnvironment {
public:
    virtual ~KorvaEnvironment() = default;

    // The fonts and colours of the moment; the options change them.
    virtual Appearance& GetAppearance() = 0;
    virtual const Appearance& GetAppearance() const = 0;

    // Fonts and their records.
    const platform::Font& GetFont(FontRole role) const { return GetAppearance().GetFont(role); }
    const platform::LogFont& FontRecord(FontRole role) const
    {
        return GetAppearance().FontRecord(role);
    }
    const platform::Font& FileFont() const { return GetFont(FontRole::File); }
    const platform::Font& LargeMenuFont() const { return GetFont(FontRole::LargeMenu); }
    const platform::Font& SmallMenuFont() const { return GetFont(FontRole::SmallMenu); }
    // A new record and a new font from it; the old font is deleted. Not written to the file.
    void SetFont(FontRole role, const platform::LogFont& record)
    {
        GetAppearance().SetFont(role, record);
    }
    // The row height of the command panel lists: the large menu font's height (absolute) + 10.
    int MenuRowHeight() const;

    // Colours (0x00BBGGRR) and the brush of the background colour. Setting the background colour
    // also replaces the brush. Not written to the file.
    platform::ColorRef Colour(ColourRole role) const { return GetAppearance().Colour(role); }
    void SetColour(ColourRole role, platform::ColorRef colour)
    {
        GetAppearance().SetColour(role, colour);
    }
    const platform::Brush& BackgroundBrush() const { return GetAppearance().BackgroundBrush(); }

    // Bitmap 112, the file-type icons and pictures; nullptr when the resource cannot be read. It
    // is only ever read, but copying from it selects it into a memory context, which is why the
    // pointer is not const.
    virtual platform::Bitmap* PictureStrip() const = 0;

    // DOS paths without a trailing backslash. The program folder holds what is only read (the
    // programs, plug-ins and manuals); the user's program folder what KORVA writes beside them
    // (the group files, the default sample folder), which is the program folder itself only for
    // a build run from its own folder. Empty when no drive holds the folder.
    virtual const std::string& ProgramFolder() const = 0;
    virtual const std::string& UserProgramFolder() const = 0;
    // Where what is only read is looked up, first first: the user's program folder, then the
    // program folder (platform::LookupFolders).
    std::vector<std::string> LookupFolders() const
    {
        return platform::LookupFolders(UserProgramFolder(), ProgramFolder());
    }
    virtual const std::string& SampleFolder() const = 0;
    // The sample folder of read-only media (CDSVPass), set by the options; not written here.
    virtual void SetSampleFolder(std::string folder) = 0;

    // The form of the command list (MenuDispMode: 2 numbers only, 3 full).
    virtual std::int16_t MenuDispMode() const = 0;
    virtual void SetMenuDispMode(std::int16_t mode) = 0;

    // Set while a modal edit dialog or an in-process sample run is active; the lists then
    // ignore presses.
    virtual bool DialogOpen() const = 0;
    virtual void SetDialogOpen(bool open) = 0;

    // Where the current drag started, recorded by the drag source for its drop target.
    virtual DragSourceKind DragSource() const = 0;
    virtual void SetDragSource(DragSourceKind kind) = 0;

    // What may keep the program from closing now (model/CloseGuards.h).
    virtual CloseGuards& GetCloseGuards() = 0;

    virtual ResizeState GetResizeState() const = 0;
    virtual void SetResizeState(ResizeState state) = 0;

    // The native path of the settings file, and the framework's profile functions on it.
    virtual const std::string& ProfilePath() const = 0;
    std::int16_t GetProfileInt(
        std::string_view section, std::string_view key, int defaultValue) const;
    std::string GetProfileString(
        std::string_view section, std::string_view key, std::string_view defaultValue = {}) const;
    bool WriteProfileInt(std::string_view section, std::string_view key, int value) const;
    bool WriteProfileString(
        std::string_view section, std::string_view key, std::string_view value) const;
    bool DeleteProfileKey(std::string_view section, std::string_view key) const;
    // Several keys' texts written in order in one rewrite of the file: a setting of several keys
    // is then kept whole or, when the file cannot be written, not at all.
    struct ProfileWrite {
        std::string section;
        std::string key;
        std::string value;
    };
    bool WriteProfileStrings(const std::vector<ProfileWrite>& writes) const;
};

// Holds the dialog-open flag set while the object lives and then puts back the value it had, so
// that a question asked within a longer run (a copy batch, a sample run) leaves the run's flag
// set when it closes.
class ScopedDialogOpen {
public:
    explicit ScopedDialogOpen(KorvaEnvironment& environment)
        : environment_(environment)
        , previous_(environment.DialogOpen())
    {
        environment_.SetDialogOpen(true);
    }
    ~ScopedDialogOpen() { environment_.SetDialogOpen(previous_); }
    ScopedDialogOpen(const ScopedDialogOpen&) = delete;
    ScopedDialogOpen& operator=(const ScopedDialogOpen&) = delete;

private:
    KorvaEnvironment& environment_;
    bool previous_;
};
