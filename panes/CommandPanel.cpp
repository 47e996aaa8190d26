#include "panes/CommandPanel.h"

#include "panes/FilePane.h"
#include "panes/OwnerDrawList.h"

void FillCommands(OwnerDrawList& commands, OwnerDrawList& pages, int mode)
{
    commands.Clear();
    if (mode != kMenuFormFull && mode != kMenuFormNumbers)
        return;

    for (const CommandEntry& command : CommandTable())
        commands.Add(mode == kMenuFormFull ? command.fullItem : command.numberItem);
    if (mode == kMenuFormFull) {
        for (int i = 0; i < kBlankCommandItems; ++i)
            commands.Add(kBlankCommandItem);
    }

    const int h = commands.Environment().MenuRowHeight();
    if (mode == kMenuFormFull) {
        commands.SetGeometry(kFullFormColumnWidth, commands.ItemHeight());
        commands.setGeometry(130, 5, 440, 2 * h);
        pages.setGeometry(5, 5, 120, 2 * h);
        // A panel that started in the number-only form never showed its page list.
        if (!commands.isHidden())
            pages.show();
    } else {
        commands.SetGeometry(kNumberFormColumnWidth, commands.ItemHeight());
        commands.setGeometry(5, 5, 600, h);
        // The page list is kept out of sight by its size, so that the full form shows it
        // again by placing it.
        pages.setGeometry(5, 5, 0, 0);
    }
}

void FillCommandPages(OwnerDrawList& pages)
{
    pages.Clear();
    for (const std::string& page : CommandPages())
        pages.Add(page);
}

void ShowCommandPage(OwnerDrawList& commands, int page)
{
    const int top = CommandPageTop(page);
    if (top >= 0)
        commands.SetTopIndex(top);
}

std::int16_t ToggledMenuForm(std::int16_t mode)
{
    if (mode == kMenuFormNumbers)
        return kMenuFormFull;
    if (mode == kMenuFormFull)
        return kMenuFormNumbers;
    return mode;
}

void ToggleMenuForm(FilePane& pane1, FilePane& pane2)
{
    KorvaEnvironment& environment = pane1.Environment();
    environment.SetMenuDispMode(ToggledMenuForm(environment.MenuDispMode()));
    for (FilePane* pane : { &pane1, &pane2 }) {
        FillCommands(pane->CommandList(), pane->PageList(), environment.MenuDispMode());
        pane->LayoutPane(PaneLayout::Full);
    }
}
