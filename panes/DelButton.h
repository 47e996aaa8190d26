#pragma once

// DelButton: the delete button of a pane's command panel, caption "Del", control id 320. It
// shows the 40 x 40 bin picture of the picture strip in a sunken two-pixel bevel, looks the same
// in every state, has no click action, and accepts dropped files: what is dropped on it is
// handed to the drop handler that the file operations install.

#include "model/KorvaEnvironment.h"
#include "platform/Window.h"

#include <functional>
#include <string>

namespace platform {
class Bitmap;
}

inline constexpr int kDelButtonId = 320;

class DelButton : public platform::Window {
    Q_OBJECT
public:
    // Where the bin picture lies in the picture strip, and its size.
    static constexpr int kPictureX = 550;
    static constexpr int kPictureY = 10;
    static constexpr int kPictureSize = 40;

    // The picture strip and the background colour come from `environment` (not owned).
    explicit DelButton(KorvaEnvironment& environment, QWidget* parent = nullptr);

    int Id() const { return kDelButtonId; }
    const std::string& Caption() const { return caption_; }

    // The strip the picture is taken from (not owned); nullptr paints no picture.
    void SetPictureStrip(const platform::Bitmap* strip) { strip_ = strip; }
    const platform::Bitmap* PictureStrip() const { return strip_; }

    // Receives the drop block of files dropped on the button and owns it from then on. Without a
    // handler the block is released unread.
    using DropHandler = std::function<void(DelButton& button, platform::MemoryHandle drop)>;
    void SetDropHandler(DropHandler handler) { dropHandler_ = std::move(handler); }

protected:
    void OnPaint(platform::Dc& dc, const platform::Rect& dirty) override;
    void OnDropFiles(platform::MemoryHandle drop) override;

private:
    KorvaEnvironment& environment_;
    std::string caption_ = "Del";
    const platform::Bitmap* strip_ = nullptr;
    DropHandler dropHandler_;
};
