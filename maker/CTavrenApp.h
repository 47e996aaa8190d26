#pragma once

// CTavrenApp: the application object of TAVREN, the sample maker. It reads the hand-over list
// that KORVA names on the command line into the work list, makes the document, the main frame
// and the view, and starts the make step. It does not own the Qt application or run the event
// loop; main() does.

#include "maker/CTavrenDoc.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CTavrenFrame;
class CTavrenView;

class CTavrenApp {
public:
    // `commandLine` is empty or the handle of the hand-over block.
    explicit CTavrenApp(std::string commandLine);
    ~CTavrenApp();
    CTavrenApp(const CTavrenApp&) = delete;
    CTavrenApp& operator=(const CTavrenApp&) = delete;

    // The start: document, frame and view, the work list, the program folder, the first make
    // step. Always true.
    bool InitInstance();

    // The hand-over list split at its blanks: the target folder, then the names. Empty when no
    // list was handed over.
    const std::vector<std::string>& WorkList() const { return workList_; }
    // The DOS path of the program folder, without a trailing backslash.
    const std::string& ProgramFolder() const { return programFolder_; }

    CTavrenFrame* MainFrame() const { return frame_.get(); }
    CTavrenView* View() const { return view_; }
    CTavrenDoc& Document() { return document_; }

    // The view tells the application that it exists.
    void RegisterView(CTavrenView* view) { view_ = view; }
    // The caption of the main window (cp932).
    void SetCaption(std::string_view cp932);

    // The caption of the main window while it works: the document template's title.
    static constexpr const char* kTitle = "SAMPLE";

private:
    std::string commandLine_;
    std::vector<std::string> workList_;
    std::string programFolder_;
    CTavrenDoc document_;
    std::unique_ptr<CTavrenFrame> frame_;
    CTavrenView* view_ = nullptr;
};
