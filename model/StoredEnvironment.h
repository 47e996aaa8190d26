#pragma once

// StoredEnvironment: the environment's state held as plain values (the appearance, the sample
// folder, the command-list display mode, the dialog-open flag, the drag-source kind, the close
// guards and the resize state), with the reading of the settings file that fills them. The
// application object and korva-tool's headless environment are both made of it; what each takes
// from elsewhere (the picture strip, the program folder, the settings file's path) stays theirs.

#include "model/KorvaEnvironment.h"

class StoredEnvironment : public KorvaEnvironment {
public:
    Appearance& GetAppearance() override { return appearance_; }
    const Appearance& GetAppearance() const override { return appearance_; }

    const std::string& UserProgramFolder() const override { return userProgramFolder_; }
    const std::string& SampleFolder() const override { return sampleFolder_; }
    void SetSampleFolder(std::string folder) override { sampleFolder_ = std::move(folder); }

    std::int16_t MenuDispMode() const override { return menuDispMode_; }
    void SetMenuDispMode(std::int16_t mode) override { menuDispMode_ = mode; }

    bool DialogOpen() const override { return dialogOpen_; }
    void SetDialogOpen(bool open) override { dialogOpen_ = open; }

    DragSourceKind DragSource() const override { return dragSource_; }
    void SetDragSource(DragSourceKind kind) override { dragSource_ = kind; }

    CloseGuards& GetCloseGuards() override { return closeGuards_; }

    ResizeState GetResizeState() const override { return resizeState_; }
    void SetResizeState(ResizeState state) override { resizeState_ = state; }

protected:
    // The three fonts and the eight colours of the settings file (ProfilePath()).
    void ReadFontsAndColours();
    // The user's program folder, and the sample folder of the settings file or, when it names
    // none, "TAVREN" in the user's program folder (empty when no drive holds that one); both are
    // made when they are missing.
    void ReadFolders();

private:
    Appearance appearance_;
    std::string userProgramFolder_;
    std::string sampleFolder_;
    std::int16_t menuDispMode_ = kDefaultMenuDispMode;
    bool dialogOpen_ = false;
    DragSourceKind dragSource_ = DragSourceKind::None;
    CloseGuards closeGuards_;
    ResizeState resizeState_ = ResizeState::BeforeFirstSizing;
};
