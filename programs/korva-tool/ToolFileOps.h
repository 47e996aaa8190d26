#pragma once

// What korva-tool copy, move and delete share: an environment for the drop batches without an
// application object, and the scripted answers of their questions.

#include "fileops/DropBatch.h"
#include "model/Appearance.h"
#include "model/KorvaEnvironment.h"

#include <optional>
#include <string>
#include <vector>

// The environment of a batch run from the command line: the first-run fonts and colours, the
// settings file of the KORVA home (for DelToTrash), and a drag from a file list.
class ToolEnvironment : public KorvaEnvironment {
public:
    ToolEnvironment();

    Appearance& GetAppearance() override { return appearance_; }
    const Appearance& GetAppearance() const override { return appearance_; }
    platform::Bitmap* PictureStrip() const override { return nullptr; }
    const std::string& ProgramFolder() const override { return programFolder_; }
    const std::string& SampleFolder() const override { return sampleFolder_; }
    void SetSampleFolder(std::string folder) override { sampleFolder_ = std::move(folder); }
    std::int16_t MenuDispMode() const override { return kDefaultMenuDispMode; }
    void SetMenuDispMode(std::int16_t) override { }
    bool DialogOpen() const override { return dialogOpen_; }
    void SetDialogOpen(bool open) override { dialogOpen_ = open; }
    DragSourceKind DragSource() const override { return DragSourceKind::FileList; }
    void SetDragSource(DragSourceKind) override { }
    CloseGuards& GetCloseGuards() override { return closeGuards_; }
    ResizeState GetResizeState() const override { return ResizeState::Sized; }
    void SetResizeState(ResizeState) override { }
    const std::string& ProfilePath() const override { return profilePath_; }

private:
    Appearance appearance_;
    std::string programFolder_;
    std::string sampleFolder_;
    std::string profilePath_;
    bool dialogOpen_ = false;
    CloseGuards closeGuards_;
};

// The arguments of a batch command: "--answer ok,cancel,..." (anywhere) and the DOS paths,
// converted to cp932.
struct BatchArguments {
    std::vector<int> answers; // platform::IDOK or platform::IDCANCEL, in the order of questions
    std::vector<std::string> paths;
};

// Nothing, with a message on stderr, when an answer is neither "ok" nor "cancel" or a path names
// no mapped drive.
std::optional<BatchArguments> ParseBatchArguments(
    const char* command, const std::vector<std::string>& args);

// While it lives, questions are answered from `answers` in order, and OK once they are used up;
// every message goes to stderr as its kind number and its lines, separated by tabs (a message
// box, which has no kind, as 0).
class ScriptedToolAnswers {
public:
    explicit ScriptedToolAnswers(std::vector<int> answers);
    ~ScriptedToolAnswers();
    ScriptedToolAnswers(const ScriptedToolAnswers&) = delete;
    ScriptedToolAnswers& operator=(const ScriptedToolAnswers&) = delete;

private:
    std::vector<int> answers_;
    std::size_t next_ = 0;
};

// Runs the copy batch of a drop on a file list (the question first) with the last path as the
// destination folder, or the delete batch of "Del". The exit status: 0 when everything asked was
// done, 1 otherwise, 2 for bad arguments.
int RunCopyBatch(const char* command, const BatchArguments& arguments, SourcesAfterCopy afterCopy);
int RunDeleteBatch(const BatchArguments& arguments);
