#pragma once

// ToolEnvironment: the environment the program's windows and features get, for the commands that
// run them headless without an application object: the fonts, colours and sample folder of the
// settings file of the KORVA home (the first-run ones when there is none), the program folder of
// korva-tool, which is korva's, no picture strip, a frame that counts as sized, and a drag from a
// file list, which is where the drop batches of the file commands come from.

#include "model/KorvaEnvironment.h"

class ToolEnvironment : public KorvaEnvironment {
public:
    ToolEnvironment();

    Appearance& GetAppearance() override { return appearance_; }
    const Appearance& GetAppearance() const override { return appearance_; }
    platform::Bitmap* PictureStrip() const override { return nullptr; }
    const std::string& ProgramFolder() const override { return programFolder_; }
    const std::string& SampleFolder() const override { return sampleFolder_; }
    void SetSampleFolder(std::string folder) override { sampleFolder_ = std::move(folder); }
    std::int16_t MenuDispMode() const override { return menuDispMode_; }
    void SetMenuDispMode(std::int16_t mode) override { menuDispMode_ = mode; }
    bool DialogOpen() const override { return dialogOpen_; }
    void SetDialogOpen(bool open) override { dialogOpen_ = open; }
    DragSourceKind DragSource() const override { return dragSource_; }
    void SetDragSource(DragSourceKind kind) override { dragSource_ = kind; }
    CloseGuards& GetCloseGuards() override { return closeGuards_; }
    ResizeState GetResizeState() const override { return ResizeState::Sized; }
    void SetResizeState(ResizeState) override { }
    const std::string& ProfilePath() const override { return profilePath_; }

private:
    Appearance appearance_;
    std::string programFolder_;
    std::string sampleFolder_;
    std::string profilePath_;
    std::int16_t menuDispMode_ = kDefaultMenuDispMode;
    bool dialogOpen_ = false;
    DragSourceKind dragSource_ = DragSourceKind::FileList;
    CloseGuards closeGuards_;
};
