#pragma once

// TestEnvironment: a KorvaEnvironment that only holds values, for the tests of windows and
// features that need no application object. It starts as a fresh program does: the first-run
// fonts and colours, program folder "C:\KORVA" with sample folder "C:\KORVA\TAVREN",
// MenuDispMode 3, no dialog open, no drag, the frame not sized yet. It has no picture strip and
// no settings file until a test gives it one:
//
//     TestEnvironment environment;
//     environment.SetColour(ColourRole::Background, platform::Rgb(10, 20, 30));
//     environment.strip = strip.get();
//     OwnerDrawList list(environment, 0, 4, 1, 1, 160, 25, -3, -3);

#include "model/KorvaEnvironment.h"

#include <array>
#include <memory>

class TestEnvironment : public KorvaEnvironment {
public:
    TestEnvironment();
    ~TestEnvironment() override;

    const platform::Font& GetFont(FontRole role) const override;
    const platform::LogFont& FontRecord(FontRole role) const override;
    // A new record and a new font from it; the old font is deleted.
    void SetFont(FontRole role, const platform::LogFont& record);

    platform::ColorRef Colour(ColourRole role) const override;
    const platform::Brush& BackgroundBrush() const override { return backgroundBrush_; }
    // Setting the background colour also replaces the background brush.
    void SetColour(ColourRole role, platform::ColorRef colour);

    platform::Bitmap* PictureStrip() const override { return strip; }
    const std::string& ProgramFolder() const override { return programFolder; }
    const std::string& SampleFolder() const override { return sampleFolder; }
    std::int16_t MenuDispMode() const override { return menuDispMode; }
    void SetMenuDispMode(std::int16_t mode) override { menuDispMode = mode; }
    bool DialogOpen() const override { return dialogOpen; }
    void SetDialogOpen(bool open) override { dialogOpen = open; }
    DragSourceKind DragSource() const override { return dragSource; }
    void SetDragSource(DragSourceKind kind) override { dragSource = kind; }
    ResizeState GetResizeState() const override { return resizeState; }
    void SetResizeState(ResizeState state) override { resizeState = state; }
    const std::string& ProfilePath() const override { return profilePath; }

    platform::Bitmap* strip = nullptr; // not owned
    std::string programFolder = "C:\\KORVA";
    std::string sampleFolder = "C:\\KORVA\\TAVREN";
    std::int16_t menuDispMode = kDefaultMenuDispMode;
    bool dialogOpen = false;
    DragSourceKind dragSource = DragSourceKind::None;
    ResizeState resizeState = ResizeState::BeforeFirstSizing;
    std::string profilePath; // native; empty: no settings file

private:
    std::array<platform::LogFont, kFontCount> fontRecords_ {};
    std::array<std::unique_ptr<platform::Font>, kFontCount> fonts_;
    Colours colours_ = DefaultColours();
    platform::Brush backgroundBrush_ { colours_[static_cast<int>(ColourRole::Background)] };
};
