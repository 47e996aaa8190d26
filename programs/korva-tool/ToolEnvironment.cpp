#include "ToolEnvironment.h"

#include "platform/DosFs.h"
#include "platform/ModuleFolders.h"
#include "platform/Profile.h"

ToolEnvironment::ToolEnvironment()
{
    profilePath_ = platform::NativeFromDos(platform::WindowsFolder() + "\\KORVA.INI").value_or("");
    if (platform::ProfileExists(profilePath_))
        ReadFontsAndColours();
    else
        GetAppearance().UseFirstRun();
    programFolder_ = platform::ProgramFolder();
    ReadFolders();
    SetDragSource(DragSourceKind::FileList);
}
