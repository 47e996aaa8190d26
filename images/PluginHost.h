#pragma once

// PluginHost: the plug-in host window (resource 102, "サンプル表示ダイアログ"), a modeless dialog
// that the main frame creates hidden and keeps for the program's life. It loads the decoder
// plug-ins of the program folders when they are first asked for (not at start-up, which they
// would only slow down), or ahead on a thread of their own when told to, and releases them when
// it is destroyed; in between it lends them out
// through Plugins(). Sample making shows it for a run and draws every
// sample into its picture frame; its "ｷｬﾝｾﾙ" button (id 2) hides it and sets the cancel flag,
// which the run reads between files.

#include "images/PluginSlots.h"
#include "platform/Dialog.h"

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

inline constexpr int kPluginHostResource = 102;

class PluginHost : public platform::Dialog {
    Q_OBJECT
public:
    // The picture frame in client pixels, where samples are drawn: (50, 20) to (200, 110).
    static constexpr platform::Rect kPictureFrame { 50, 20, 200, 110 };

    // Creates the window hidden, owned by `owner`, for the plug-ins of the DOS folders
    // `folders` (first first, as PluginSlots::Load takes them).
    PluginHost(QWidget* owner, std::vector<std::string> folders);
    // Releases the plug-ins.
    ~PluginHost() override;

    // The plug-ins; the first call loads them (on the user-interface thread, as every call), or
    // waits for LoadAhead's loading.
    const PluginSlots& Plugins() const;

    // Starts loading the plug-ins on a thread of its own, for a caller that has other things to
    // make meanwhile (loading a dozen libraries and the ones they link takes a few milliseconds).
    // Until Plugins() is called, nothing may change the current drive or folders, against which
    // the loading resolves the folders' paths.
    void LoadAhead();

    // The colours the window paints its client area with (background fill, border rings).
    void SetColours(platform::ColorRef background, platform::ColorRef border);

    // Shows the window for a sample run: clears the cancel flag and paints it at once.
    void ShowForRun();

    // 1 after "ｷｬﾝｾﾙ" was pressed, else 0; cleared when the window is shown for a run.
    std::int16_t CancelFlag() const { return cancel_; }
    void ClearCancel() { cancel_ = 0; }

protected:
    void OnCancel() override;
    void OnPaint(platform::Dc& dc, const platform::Rect& dirty) override;

private:
    std::vector<std::string> folders_;
    mutable PluginSlots plugins_;
    mutable bool loaded_ = false;
    mutable std::thread loading_; // LoadAhead's, until Plugins() waits for it
    std::int16_t cancel_ = 0;
    platform::ColorRef background_ = 0xC0C0C0;
    platform::ColorRef border_ = 0x000000;
};
