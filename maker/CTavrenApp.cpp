#include "maker/CTavrenApp.h"

#include "maker/CTavrenFrame.h"
#include "maker/CTavrenView.h"
#include "maker/HandOver.h"
#include "platform/ModuleFolders.h"

CTavrenApp::CTavrenApp(std::string commandLine)
    : commandLine_(std::move(commandLine))
{
}

CTavrenApp::~CTavrenApp() = default;

bool CTavrenApp::InitInstance()
{
    document_.OnNewDocument();
    frame_ = std::make_unique<CTavrenFrame>();
    frame_->SetView(new CTavrenView(*this, frame_.get()));
    SetCaption(kTitle);
    // The frame is on the screen, painted, before the first file is opened, which can take a while.
    frame_->ShowAndPaint();

    workList_ = ReadHandOver(commandLine_);
    programFolder_ = platform::ProgramFolder();
    view_->MakeStep();
    return true;
}

void CTavrenApp::SetCaption(std::string_view cp932)
{
    if (frame_)
        frame_->SetCaption(cp932);
}
