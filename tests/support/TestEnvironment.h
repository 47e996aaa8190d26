#pragma once

// TestEnvironment: a KorvaEnvironment that only holds values, for the tests of windows and
// features that need no application object. It starts as a fresh program does: the first-run
// fonts and colours, program folder and user's program folder "C:\KORVA" with sample folder
// "C:\KORVA\TAVREN",
// MenuDispMode 3, no dialog open, no drag, the frame not sized yet. It has no picture strip and
// no settings file until a test gives it one:
//
//     TestEnvironment environment;
//     environment.SetColour(ColourRole::Background, platform::Rgb(10, 20, 30));
//     environment.strip = strip.get();
//     OwnerDrawList list(environment, kFileListStyle);

#include "model/KorvaEnvironment.h"

class TestEnvironment : public KorvaEnvironment {
public:
    TestEnvironment() { appearance_.UseFirstRun(); }

    Appearance& GetAppearance() override { return appearance_; }
    const Appearance& GetAppearance() const override { return appearance_; }

    platform::Bitmap* PictureStrip() const override { return strip; }
    const std::string& ProgramFolder() const override { return programFolder; }
    const std::string& UserProgramFolder() const override { return userProgramFolder; }
    const std::string& SampleFolder() const override { return sampleFolder; }
    void SetSampleFolder(std::string folder) override { sampleFolder = std::move(folder); }
    std::int16_t MenuDispMode() const override { return menuDispMode; }
    void SetMenuDispMode(std::int16_t mode) override { menuDispMode = mode; }
    bool DialogOpen() const override { return dialogOpen; }
    void SetDialogOpen(bool open) override { dialogOpen = open; }
    DragSourceKind DragSource() const override { return dragSource; }
    void SetDragSource(DragSourceKind kind) override { dragSource = kind; }
    CloseGuards& GetCloseGuards() override { return closeGuards; }
    ResizeState GetResizeState() const override { return resizeState; }
    void SetResizeState(ResizeState state) override { resizeState = state; }
    const std::string& ProfilePath() const override { return profilePath; }

    platform::Bitmap* strip = nullptr; // not owned
    std::string programFolder = "C:\\KORVA";
    std::string userProgramFolder = "C:\\KORVA";
    std::string sampleFolder = "C:\\KORVA\\TAVREN";
    std::int16_t menuDispMode = kDefaultMenuDispMode;
    bool dialogOpen = false;
    DragSourceKind dragSource = DragSourceKind::None;
    ResizeState resizeState = ResizeState::BeforeFirstSizing;
    std::string profilePath; // native; empty: no settings file
    CloseGuards closeGuards;

private:
    Appearance appearance_;
};
