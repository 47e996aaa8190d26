#include "ToolCommand.h"

#include "platform/ModalAnswerer.h"

#include <cstdio>

int PrintQuestionToStderr(const platform::ModalQuestion& question)
{
    std::fprintf(stderr, "%s\n", question.text.c_str());
    return platform::IDOK;
}
