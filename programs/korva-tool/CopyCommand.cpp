// korva-tool copy [--answer ok,cancel,...] SRC... DESTFOLDER: the copy of a drop on a file list:
// its question first, the sources kept.
#include "ToolCommand.h"
#include "ToolFileOps.h"

namespace {

int RunCopy(const std::vector<std::string>& args)
{
    std::optional<BatchArguments> parsed = ParseBatchArguments("copy", args);
    return parsed ? RunCopyBatch("copy", *parsed, SourcesAfterCopy::Keep) : 2;
}

const ToolCommand command("copy", "[--answer ok,cancel,...] SRC... DESTFOLDER", RunCopy);

} // namespace
