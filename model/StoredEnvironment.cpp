#include "model/StoredEnvironment.h"

#include "model/KorvaSettings.h"
#include "platform/DosFs.h"
#include "platform/ModuleFolders.h"

void StoredEnvironment::ReadFontsAndColours()
{
    for (int n = 0; n < kFontCount; ++n) {
        const auto role = static_cast<FontRole>(n);
        appearance_.SetFont(role, ReadFontRecord(ProfilePath(), role));
    }
    appearance_.SetColours(ReadColours(ProfilePath()));
}

void StoredEnvironment::ReadFolders()
{
    userProgramFolder_ = platform::UserProgramFolder();
    sampleFolder_ = GetProfileString(kFolderSection, kSampleFolderKey, "");
    if (sampleFolder_.empty() && !userProgramFolder_.empty())
        sampleFolder_ = userProgramFolder_ + "\\TAVREN";
    // It usually exists already; any failure is silent and the folder is used as configured.
    // Without a folder (no drive holds the user's program folder) nothing is made anywhere.
    if (!sampleFolder_.empty())
        platform::MakeFolder(sampleFolder_);
}
