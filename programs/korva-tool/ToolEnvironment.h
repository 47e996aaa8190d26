#pragma once

// ToolEnvironment: the environment the program's windows and features get, for the commands that
// run them headless without an application object: the fonts, colours and sample folder of the
// settings file of the KORVA home (the first-run ones when there is none), the program folder of
// korva-tool, which is korva's, no picture strip, a frame that counts as sized, and a drag from a
// file list, which is where the drop batches of the file commands come from.

#include "model/StoredEnvironment.h"

class ToolEnvironment : public StoredEnvironment {
public:
    ToolEnvironment();

    platform::Bitmap* PictureStrip() const override { return nullptr; }
    const std::string& ProgramFolder() const override { return programFolder_; }
    ResizeState GetResizeState() const override { return ResizeState::Sized; }
    void SetResizeState(ResizeState) override { }
    const std::string& ProfilePath() const override { return profilePath_; }

private:
    std::string programFolder_;
    std::string profilePath_;
};
