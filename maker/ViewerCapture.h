#pragma once

// ViewerCapture: the path of the files that are no video. The outside picture viewer (MIRSA.EXE
// in the program folder) shows the file; when its caption no longer says that it is decoding
// a JPEG, its client area is copied (from the screen where the platform lets a program read it,
// else as the pixels the viewer hands over through the window registry), the viewer is closed,
// and the copy is reduced into the sample box as KORVA reduces a picture and saved.

#include "platform/Dc.h"
#include "platform/WindowRegistry.h"

#include <chrono>
#include <optional>
#include <string>

class ViewerCapture {
public:
    enum class Answer { Wait, Done };

    // Starts the viewer on `currentName` and keeps its instance. When its window appears, a
    // name holding ".JPG" gets the caption name + "-(0%)" (so that the first checks wait for
    // the viewer's own caption), and the window is moved to (240, 0) and shown (see Place).
    void Start(const std::string& programFolder, const std::string& currentName);

    // One check: Wait while the viewer runs without a window yet, and at the check that finds a
    // window the start did not (which places it); Wait while its caption holds "%" and ".JPG";
    // otherwise copies the viewer's picture scaled into `sampleBox` of `viewDc`, closes the
    // viewer and saves the box as `samplePath` (no sample when the copy fails). Done also when
    // the viewer has ended or never started.
    Answer Check(
        platform::Dc& viewDc, const platform::Rect& sampleBox, const std::string& samplePath);

    unsigned Instance() const { return instance_; }
    // Whether the last check saved a sample.
    bool Saved() const { return saved_; }

private:
    // Gives the viewer's window the caption of a decode under way (for a JPEG), moves it to
    // (240, 0) and shows it.
    void Place(const platform::PublishedWindow& viewer);
    // Whether the viewer's process still runs.
    bool ViewerRuns() const;
    // The viewer's window, looked for until `wait` is over.
    std::optional<platform::PublishedWindow> FindViewer(std::chrono::milliseconds wait) const;

    unsigned instance_ = 0;
    std::string name_;
    // Whether the viewer's window has been found and placed.
    bool placed_ = false;
    bool saved_ = false;
};
