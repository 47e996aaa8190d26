#include "ToolCommand.h"

#include "platform/ModalAnswerer.h"
#include "platform/Text.h"

#include <cstdio>

int PrintQuestionToStderr(const platform::ModalQuestion& question)
{
    std::fprintf(stderr, "%s\n", platform::Utf8FromCp932(question.text).c_str());
    return platform::IDOK;
}
