// korva-tool delete [--answer ok,cancel,...] PATH...: the drop on "Del": one question, then the
// entries go to the trash (or for good with [TessmereMode] DelToTrash=0).
#include "ToolCommand.h"
#include "ToolFileOps.h"

namespace {

int RunDelete(const std::vector<std::string>& args)
{
    std::optional<BatchArguments> parsed = ParseBatchArguments("delete", args);
    return parsed ? RunDeleteBatch(*parsed) : 2;
}

const ToolCommand command("delete", "[--answer ok,cancel,...] PATH...", RunDelete);

} // namespace
