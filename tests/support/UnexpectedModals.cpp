#include "support/UnexpectedModals.h"

#include "platform/Text.h"

#include <gtest/gtest.h>
#include <string>

namespace {

std::string KindOf(const platform::ModalQuestion& question)
{
    if (question.dialog)
        return "dialog";
    if (question.standard)
        return "standard dialog";
    return "message box";
}

int FailAndCancel(const platform::ModalQuestion& question)
{
    ADD_FAILURE() << "a " << KindOf(question) << " that this test set up no answer for: \""
                  << platform::Utf8FromCp932(question.caption) << "\": \""
                  << platform::Utf8FromCp932(question.text) << "\" (answered with Cancel)";
    return platform::IDCANCEL;
}

} // namespace

void FailUnexpectedModals()
{
    platform::SetUnexpectedModalAnswerer(FailAndCancel);
}

ModalLoopsRunForReal::ModalLoopsRunForReal()
    : previous_(platform::SetUnexpectedModalAnswerer(nullptr))
{
}

ModalLoopsRunForReal::~ModalLoopsRunForReal()
{
    platform::SetUnexpectedModalAnswerer(std::move(previous_));
}
