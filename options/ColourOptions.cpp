#include "options/ColourOptions.h"

#include "model/KorvaSettings.h"
#include "panes/FilePane.h"
#include "platform/ColourDialog.h"
#include "platform/FontDialog.h"

void ChooseColour(int index, FilePane& pane)
{
    if (index >= 0 && index < kColourCount) {
        // The dialog opens on black, not on the role's colour: that is how the option has always
        // behaved, and the custom colours keep the user's own.
        if (const auto chosen = platform::ChooseColourDialog(&pane)) {
            KorvaEnvironment& environment = pane.Environment();
            environment.SetColour(static_cast<ColourRole>(index), *chosen);
            if (!WriteColours(environment.ProfilePath(), environment.GetAppearance().AllColours()))
                TellSettingsUnsaved(environment.ProfilePath());
            pane.Host().RepaintScreens();
        }
    }
    pane.EndNavigation();
}

void ChooseFont(int index, FilePane& pane)
{
    if (index >= 0 && index < kFontCount) {
        KorvaEnvironment& environment = pane.Environment();
        const auto role = static_cast<FontRole>(index);
        if (const auto chosen = platform::ChooseFontDialog(&pane, environment.FontRecord(role))) {
            environment.SetFont(role, *chosen);
            if (!WriteFontRecord(environment.ProfilePath(), role, *chosen))
                TellSettingsUnsaved(environment.ProfilePath());
            pane.Host().RelayoutScreens();
        }
    }
    pane.EndNavigation();
}
