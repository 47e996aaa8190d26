#pragma once

// CopyLoopControl: what the copy engine asks and tells while it copies and removes files. The
// engine knows nothing of windows: the confirmation dialog answers its questions and the copy
// progress window shows its progress (ConfirmCopyLoopControl); a script (ScriptedCopyLoopControl)
// answers in their place.

#include <string_view>

// What becomes of a file whose destination exists. The confirmation dialog asks this with OK and
// Cancel only: OK replaces the one file; Cancel (Escape, the close box) leaves it, and the copy
// goes on with the next file. No answer covers the other files of a batch, and none stops it.
enum class ConflictAnswer { Replace, Skip };

// The errors the engine reports, each numbered as the confirmation dialog's message kind that
// shows it.
enum class CopyError : int {
    // A folder copied into itself or below it; names: the source and the target.
    FolderIntoItself = 7,
    // The target folder exists; first name: the target.
    FolderExists = 10,
    // The source unreadable, the destination not creatable, or a read failed; names: the
    // shortened source and destination of the progress display.
    ReadError = 13,
    // The disk filled up while writing; the same names.
    DiskFull = 14,
    // Any other write failure; the same names.
    WriteError = 15,
};

class CopyLoopControl {
public:
    virtual ~CopyLoopControl() = default;

    // The destination of a file exists; `destination` is its full path, as the engine holds it.
    virtual ConflictAnswer OverwriteOnConflict(std::string_view destination) = 0;

    // Shows `error` with its names (cp932) and returns once the user has seen it. The operation
    // fails whatever the user pressed.
    virtual void FileError(CopyError error, std::string_view first, std::string_view second) = 0;

    // The progress of the file being copied, in whole percent of its size (0 to 100).
    virtual void UpdateProgress(int percent) = 0;

    // Text line 1 to 3 of the progress display (source, arrow, destination; cp932). The empty
    // text clears the line.
    virtual void UpdateStatusLine(int line, std::string_view text) = 0;

    // Asked before each file and between the chunks of a copy: true stops the batch at once, as
    // a failure that shows no further message. The file being copied is abandoned (its
    // temporary file removed); what was copied before stays. The program's control lets the
    // pending window messages through here and answers whether the Cancel button of the copy
    // progress window was pressed.
    virtual bool UserCancelled() = 0;

    // Shows or hides the progress display around a batch that wants it.
    virtual void ShowProgressWindow(bool shown) = 0;
};
