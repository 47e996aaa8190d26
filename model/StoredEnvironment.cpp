#include "model/StoredEnvironment.h"

#include "model/KorvaSettings.h"

void StoredEnvironment::ReadFontsAndColours()
{
    for (int n = 0; n < kFontCount; ++n) {
        const auto role = static_cast<FontRole>(n);
        appearance_.SetFont(role, ReadFontRecord(ProfilePath(), role));
    }
    appearance_.SetColours(ReadColours(ProfilePath()));
}

void StoredEnvironment::ReadSampleFolder()
{
    sampleFolder_ = GetProfileString(kFolderSection, kSampleFolderKey, "");
    if (sampleFolder_.empty())
        sampleFolder_ = ProgramFolder() + "\\TAVREN";
}
