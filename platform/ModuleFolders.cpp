#include "platform/ModuleFolders.h"

namespace platform {

std::string NativeProgramFolder()
{
    return {};
}
std::string ModuleFileName()
{
    return {};
}
std::string ProgramFolder()
{
    return {};
}
std::string WindowsFolder()
{
    return "C:\\WINDOWS";
}

} // namespace platform
