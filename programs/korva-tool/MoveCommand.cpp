// korva-tool move [--answer ok,cancel,...] SRC... DESTFOLDER: the drop on a file list answered
// Cancel at "送り元を残しますか？": the sources copied completely are deleted.
#include "ToolCommand.h"
#include "ToolFileOps.h"

namespace {

int RunMove(const std::vector<std::string>& args)
{
    std::optional<BatchArguments> parsed = ParseBatchArguments("move", args);
    return parsed ? RunCopyBatch("move", *parsed, SourcesAfterCopy::Delete) : 2;
}

const ToolCommand command("move", "[--answer ok,cancel,...] SRC... DESTFOLDER", RunMove);

} // namespace
