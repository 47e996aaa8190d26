#pragma once

// The colour and font options, chosen in a pane's second choice popup.

class FilePane;

// Colour role `index` 0..7 (BackGround, Text, WFText, RFText, SFText, HFText, DirText, BORDER)
// chosen in the colour set.
// FIXME: the colour dialog is missing; choosing a colour changes nothing.
void ChooseColour(int index, FilePane& pane);

// Font `index` 0..2 (file font, large menu font, small menu font) chosen in the font set.
// FIXME: the font dialog is missing; choosing a font changes nothing.
void ChooseFont(int index, FilePane& pane);
