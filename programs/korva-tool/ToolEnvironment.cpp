#include "ToolEnvironment.h"

#include "platform/DosFs.h"
#include "platform/ModuleFolders.h"
#include "platform/Profile.h"

ToolEnvironment::ToolEnvironment()
{
    profilePath_ = platform::NativeFromDos(platform::WindowsFolder() + "\\KORVA.INI").value_or("");
    if (platform::ProfileExists(profilePath_)) {
        for (int n = 0; n < kFontCount; ++n) {
            const auto role = static_cast<FontRole>(n);
            appearance_.SetFont(role, ReadFontRecord(profilePath_, role));
        }
        appearance_.SetColours(ReadColours(profilePath_));
    } else {
        appearance_.UseFirstRun();
    }
    programFolder_ = platform::ProgramFolder();
    sampleFolder_ = GetProfileString(kFolderSection, kSampleFolderKey, "");
    if (sampleFolder_.empty())
        sampleFolder_ = programFolder_ + "\\TAVREN";
}
