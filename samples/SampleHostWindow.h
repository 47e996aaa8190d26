#pragma once

// SampleHostWindow: what making samples needs of the plug-in host window, the hidden dialog that
// shows each sample as it is made: the window itself, its picture frame, the show and hide of a
// run, the cancel flag its "ｷｬﾝｾﾙ" button sets, and the decoders of its plug-ins. The plug-in
// host satisfies it; tests give a window of their own.

#include "platform/Dc.h"

#include <string>
#include <string_view>

class CDib;
namespace platform {
class Window;
}

// How the decode of a picture for its sample ended.
enum class SampleDecode {
    Made,
    Failed, // no plug-in, not its format, a broken file
    TooLarge, // the picture needs more memory than a sample may take
};

class SampleHostWindow {
public:
    virtual ~SampleHostWindow() = default;

    // The window the samples are drawn in.
    virtual platform::Window& Window() = 0;
    // The 150 x 90 picture frame in its client pixels: (50, 20) to (200, 110).
    virtual platform::Rect PictureFrame() const = 0;

    // Shows the window for a run with the cancel flag cleared; hides it after the run.
    virtual void ShowForRun() = 0;
    virtual void HideAfterRun() = 0;
    // Set by the window's Cancel button (which also hides the window).
    virtual bool CancelFlag() const = 0;
    virtual void ClearCancelFlag() = 0;

    // Whether a plug-in decodes files of `extension` (".JPG").
    virtual bool HasDecoder(std::string_view extension) const = 0;
    // Decodes the file at the native path through the plug-in of `extension`, at a reduced size
    // no smaller than `atLeast` (the picture frame's size) where the plug-in offers one, and
    // reduces the picture for its sample (ReduceForSample) into the empty `reduced`. Failed, and
    // no picture, when no plug-in serves the extension or the decode or the reduction fails;
    // TooLarge when the picture needs more memory than a decode may have. Shows no message, and
    // may be called from several threads at once.
    virtual SampleDecode DecodeToCube(std::string_view extension, const std::string& nativePath,
        platform::Size atLeast, CDib& reduced)
        = 0;
};
